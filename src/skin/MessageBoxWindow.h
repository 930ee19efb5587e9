#pragma once
#include "skin/SkinnedWindow.h"

#include <gtkmm/label.h>

#include <string>

namespace xyf {

// The program's message box window: two lines of text above skinned dialog buttons.
class MessageBoxWindow : public SkinnedWindow {
public:
    MessageBoxWindow();

    Gtk::Label firstLine, secondLine;

protected:
    void on_show() override;

private:
    bool adjusted_ = false;
};

// The window that owns message boxes and centres them (the main window); none by default.
void SetMessageBoxOwner(Gtk::Window* owner);
Gtk::Window* MessageBoxOwner();

// Shows a message box with buttons of `kind` (0 OK, 4 Yes/No) and waits for it. Gives the
// result of the button pressed, or 2 when the box was closed otherwise.
int ShowMessageBox(const std::string& caption, const std::string& text, const std::string& second, int kind);

}  // namespace xyf
