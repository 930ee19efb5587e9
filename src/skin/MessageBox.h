#pragma once
#include "profiles/Prompter.h"
#include "skin/SkinForm.h"

#include <gtkmm/label.h>

#include <string>

namespace xyf {

// The program's message box window: two lines of text above skinned dialog buttons.
class TfrmTip : public TSkinForm {
public:
    TfrmTip();

    Gtk::Label Label1, Label2;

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

// The message box behind the logic's Prompter: OK is kind 0, OK/Cancel kind 1, Yes/No kind 4.
class SkinPrompter : public Prompter {
public:
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override;
};

}  // namespace xyf
