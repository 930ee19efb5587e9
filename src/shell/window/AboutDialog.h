#pragma once
#include "skin/OwnerDrawnBar.h"
#include "skin/SkinnedWindow.h"

#include <gtkmm/label.h>

#include <functional>
#include <string>

namespace xyf {

// "关于": the product's greeting, the program's version and icon, a link to the home site and
// the copyright line; "确定" closes it.
class AboutDialog : public SkinnedWindow {
public:
    explicit AboutDialog(const std::string& homeSite);
    void Run(Gtk::Window* owner);

    // A press on the link, with its address; the dialog stays open.
    std::function<void(const std::string& address)> onOpenLink;

    Gtk::Label welcomeLabel, versionLabel, versionText, copyrightLabel;
    OwnerDrawnBar link;

protected:
    void PaintClient(const Cairo::RefPtr<Cairo::Context>& cr) override;

private:
    Cairo::RefPtr<Cairo::ImageSurface> icon_;
    int iconLeft_ = 0, iconTop_ = 0;
};

}  // namespace xyf
