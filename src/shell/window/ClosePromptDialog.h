#pragma once
#include "shell/window/CloseFlow.h"
#include "skin/SkinnedWindow.h"

#include <gtkmm/checkbutton.h>
#include <gtkmm/radiobutton.h>

#include <array>

namespace xyf {

// The close prompt: three close actions and "下次不再提示". Shown with Run and read afterwards.
class ClosePromptDialog : public SkinnedWindow {
public:
    explicit ClosePromptDialog(long checkedAction);
    ClosePromptAnswer Run(Gtk::Window* owner);

    std::array<Gtk::RadioButton, 3> actionButtons;
    Gtk::CheckButton dontAskBox;

private:
    Gtk::RadioButton noAction_;
    long original_ = kCloseOnly;
};

}  // namespace xyf
