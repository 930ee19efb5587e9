#pragma once
#include "shell/login/ProfileLogin.h"
#include "skin/OwnerDrawnBar.h"
#include "skin/SkinnedWindow.h"

#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <string>

namespace xyf {

// "用户登录": opens a named profile with its password or makes a new one. Login mode and
// new-profile mode (the confirmation box, its label and the back link show); "登录" and Enter
// in a box confirm through ProfileLogin, Esc and the close button cancel.
class LoginDialog : public SkinnedWindow {
public:
    explicit LoginDialog(ProfileLogin& login);

    // Shows the dialog modally, centred on the screen (over `owner` while that is on screen),
    // with `name` in the name box and then the focus in the password box. True when it closed
    // after a successful confirmation.
    bool Run(Gtk::Window* owner, const std::string& name);

    LoginMode Mode() const { return layout_.mode; }
    void SwitchMode(LoginMode mode);
    // "登录": the boxes go to ProfileLogin; the message line, a message box or the close follow.
    void Confirm();

    Gtk::ComboBoxText nameBox{true};
    Gtk::Entry passwordBox, confirmBox;
    Gtk::Label message;

protected:
    bool on_key_press_event(GdkEventKey* e) override;

private:
    void MakeButton(OwnerDrawnBar& button, const std::string& caption, void (LoginDialog::*action)());
    void PressNewProfile() { SwitchMode(LoginMode::kNewProfile); }
    void PressBack() { SwitchMode(LoginMode::kLogin); }
    void ApplyClientHeight();

    ProfileLogin& login_;
    LoginModeLayout layout_;
    int boxHeight_ = 21;
    Gtk::Label nameLabel_{"帐号"}, passwordLabel_{"密码"}, confirmLabel_{"确认密码"};
    OwnerDrawnBar newButton_, confirmButton_, backLink_;
};

}  // namespace xyf
