#pragma once
#include "skin/SkinnedWindow.h"

#include <gtkmm/checkbutton.h>
#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xyf {

// "请选择登录帐号": one check box per saved user of a game, all unticked at first.
class SelectLoginDialog : public SkinnedWindow {
public:
    explicit SelectLoginDialog(const std::vector<std::string>& users);
    // The ticks in list order on OK; nothing on Cancel.
    std::optional<std::vector<bool>> Run(Gtk::Window* owner);

private:
    Gtk::ScrolledWindow scroller_;
    Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
    std::vector<std::unique_ptr<Gtk::CheckButton>> rows_;
};

}  // namespace xyf
