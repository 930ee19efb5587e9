/*
 * Builds the login window at fixed positions, stretched to the theme's real box height, and runs
 * it modally until a login succeeds or the user cancels. The button and Enter both lead to
 * Confirm, which passes the boxes to ProfileLogin and turns the outcome into a message or a modal
 * result. Run trusts ProfileLogin's Succeeded rather than the modal result alone. One layout
 * object holds the mode and the confirm button's position, so a mode change has to go through
 * SwitchMode to keep widgets and window height in step.
 */
#include "shell/login/LoginDialog.h"

#include "platform/Prompter.h"
#include "skin/LinkLabel.h"
#include "skin/SkinPrompter.h"
#include "skin/Skin.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/cssprovider.h>
#include <pangomm/attrlist.h>

#include <algorithm>

namespace xyf {

namespace {

constexpr int kClientWidth = 394;
constexpr int kFirstRowTop = 72;
constexpr int kDesignedBoxHeight = 21;
constexpr int kButtonLeft = 288;
constexpr int kButtonWidth = 89;

// The boxes as close to their designed 21 pixels as the theme lets them come.
void InstallCompactBoxes() {
    // Shared by all login dialogs, so the style is added to the screen once. Without a screen it
    // stays unset and the next dialog tries again; after a style sheet error it is already set, so
    // no retry follows.
    static Glib::RefPtr<Gtk::CssProvider> provider;
    if (provider) return;
    auto screen = Gdk::Screen::get_default();
    if (!screen) return;
    provider = Gtk::CssProvider::create();
    try {
        provider->load_from_data(
            ".xyf-login entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; }\n"
            ".xyf-login combobox button { min-height: 0; padding-top: 0; padding-bottom: 0; }\n");
    } catch (const Glib::Error&) {
        return;  // the theme's sizes stay; the rows are spaced by them
    }
    Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

int PreferredHeight(Gtk::Widget& w) {
    int minimum = 0, natural = 0;
    w.get_preferred_height(minimum, natural);
    return std::max(minimum, natural);
}

}  // namespace

LoginDialog::LoginDialog(ProfileLogin& login) : SkinnedWindow(true, kClientWidth, 188), login_(login) {
    InstallCompactBoxes();
    get_style_context()->add_class("xyf-login");
    set_title(kLoginCaption);
    SetTag(-1);

    for (Gtk::Entry* box : {&passwordBox, &confirmBox}) {
        box->set_visibility(false);
        box->set_invisible_char('*');
    }
    nameBox.set_size_request(225, kDesignedBoxHeight);
    passwordBox.set_size_request(225, kDesignedBoxHeight);
    confirmBox.set_size_request(233, kDesignedBoxHeight);
    // GTK's boxes may be taller than designed: the rows keep their gaps around the real height.
    boxHeight_ = std::max({kDesignedBoxHeight, PreferredHeight(nameBox), PreferredHeight(passwordBox)});
    // With boxes of 21 pixels the pitch is 32 and the rows start at 72, 104 and 136. With boxes of
    // 31 they start at 72, 114 and 156, and labelDrop grows from 8 to 13, half the extra height,
    // to keep each label level with its box.
    const int pitch = boxHeight_ + 11;
    const int labelDrop = 8 + (boxHeight_ - kDesignedBoxHeight) / 2;
    const int rows[3] = {kFirstRowTop, kFirstRowTop + pitch, kFirstRowTop + 2 * pitch};
    Client().put(nameLabel_, 24, rows[0] + labelDrop);
    Client().put(nameBox, 56, rows[0]);
    Client().put(passwordLabel_, 24, rows[1] + labelDrop);
    Client().put(passwordBox, 56, rows[1]);
    Client().put(confirmLabel_, 24, rows[2] + labelDrop);
    // This box ends at 80 + 233 = 313, beyond the button column at 288. The confirm button shares
    // the row in login mode, so it has to move down when the box shows.
    Client().put(confirmBox, 80, rows[2]);

    // The message line keeps its own small red font, not the window's.
    Pango::AttrList attrs;
    Pango::AttrColor red = Pango::Attribute::create_attr_foreground(0xFFFF, 0, 0);
    attrs.insert(red);
    Pango::AttrFontDesc font = Pango::Attribute::create_attr_font_desc(Pango::FontDescription("Sans 8"));
    attrs.insert(font);
    message.set_attributes(attrs);
    Client().put(message, 48, 40);

    const int buttonHeight = TheSkin().Metrics().dialogButtonHeight;
    MakeButton(newButton_, "新用户", &LoginDialog::PressNewProfile);
    newButton_.set_size_request(kButtonWidth, buttonHeight);
    Client().put(newButton_, kButtonLeft, rows[0]);
    MakeButton(confirmButton_, "登录", &LoginDialog::Confirm);
    confirmButton_.set_size_request(kButtonWidth, buttonHeight);
    // SwitchTo shifts confirmTop relative to this value, so it must be set before the first mode
    // change. With a box height of 21, new-profile mode moves it from 136 to 165 and login mode
    // brings it back.
    layout_.confirmTop = rows[2];
    Client().put(confirmButton_, kButtonLeft, layout_.confirmTop);

    // " 返 回 ": a link as wide as its text in the window's font and as high as the name label.
    const TextSize backSize = MakeTextLink(backLink_, " 返 回 ", TheSkin().settings.colours.face);
    backLink_.OnMouseUp = [this](OwnerDrawnBar& c, int, int, int) {
        // The click counts only when the pointer is released over the item it was pressed on, so
        // dragging off the link cancels it.
        if (c.OverIndex() == c.DownIndex()) PressBack();
    };
    backLink_.set_size_request(backSize.width, std::max(backSize.height, PreferredHeight(nameLabel_)));
    Client().put(backLink_, 320, rows[2]);

    for (Gtk::Entry* box : {nameBox.get_entry(), &passwordBox, &confirmBox})
        if (box) box->signal_activate().connect([this] { Confirm(); });

    Client().show_all();
    // show_all has just shown every child, so the widgets of new-profile mode are hidden after it;
    // the other order would leave them visible in login mode.
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&confirmLabel_, &confirmBox, &backLink_}) w->hide();
    ApplyClientHeight();
}

void LoginDialog::MakeButton(OwnerDrawnBar& button, const std::string& caption, void (LoginDialog::*action)()) {
    button.SetCaption(caption);
    button.OnGetIndex = [](OwnerDrawnBar& c, int& index, int x, int y) {
        // Outside the button the index is left as the caller set it.
        if (SingleItemIndex(c.get_allocated_width(), c.get_allocated_height(), x, y) == 0) index = 0;
    };
    button.OnDrawControl = [](OwnerDrawnBar& c, const Cairo::RefPtr<Cairo::Context>& cr) {
        PaintDialogButton(cr, TheSkin(), c.get_allocated_width(), c.get_allocated_height(), c.OverIndex(),
                          c.DownIndex(), c.Caption(), TheSkin().settings.colours.face);
    };
    button.OnMouseUp = [this, action](OwnerDrawnBar& c, int, int, int) {
        if (c.OverIndex() != c.DownIndex()) return;
        // The pressed look is cleared before the action runs, because Confirm may open a message
        // box and the button would stay drawn as pressed behind it.
        c.SetDownIndex(-1);
        c.Repaint();
        (this->*action)();
    };
}

void LoginDialog::SwitchMode(LoginMode mode) {
    const bool confirming = mode == LoginMode::kNewProfile;
    confirmLabel_.set_visible(confirming);
    confirmBox.set_visible(confirming);
    backLink_.set_visible(confirming);
    // The button moves only when the mode really changes. Asking for the current mode, as Confirm
    // does after a login in login mode, must not shift it a second time.
    if (layout_.SwitchTo(mode, boxHeight_)) Client().move(confirmButton_, kButtonLeft, layout_.confirmTop);
    ApplyClientHeight();
}

void LoginDialog::ApplyClientHeight() {
    // The height comes from the layout's current state, so this has to run after SwitchTo, not
    // before. The outer size adds the skin's frame around the client area.
    const int height = layout_.ClientHeight();
    Client().set_size_request(kClientWidth, height);
    const SkinSize outer = DialogOuterSize(TheSkin().Metrics(), kClientWidth, height);
    resize(outer.width, outer.height);
}

void LoginDialog::Confirm() {
    LoginForm form;
    form.mode = layout_.mode;
    form.name = nameBox.get_entry_text();
    form.password = passwordBox.get_text();
    form.confirm = confirmBox.get_text();
    const LoginOutcome outcome = login_.Validate(form);
    switch (outcome.kind) {
    case LoginOutcome::Kind::kRefused:
        message.set_text(outcome.text);
        // A name that is already taken asks for this, so the user can type another at once.
        if (outcome.focusName && nameBox.get_entry()) nameBox.get_entry()->grab_focus();
        SetModalResult(0);  // a close that came with Enter is refused
        break;
    case LoginOutcome::Kind::kFailed:
        // Cleared here too, so that an OK which came with Enter can't close the dialog after a
        // failed login.
        SetModalResult(0);
        SkinPrompter().ShowMessageBox(outcome.text, kCaptionHint, MessageButtons::Ok);
        break;
    case LoginOutcome::Kind::kSucceeded:
        message.set_text("");
        // Runs after Validate has read the mode from the form; a new profile's login thus also
        // leaves the dialog in login mode.
        SwitchMode(LoginMode::kLogin);
        SetModalResult(kResultOk);
        break;
    }
}

bool LoginDialog::Run(Gtk::Window* owner, const std::string& name) {
    for (const std::string& profile : login_.ProfileNames()) nameBox.append(profile);
    nameBox.get_entry()->set_text(name);
    // A hidden owner, such as a window that isn't on screen yet, is not used as the parent.
    if (owner && owner->get_visible()) set_transient_for(*owner);
    set_position(Gtk::WIN_POS_CENTER);
    if (name.empty()) {
        nameBox.get_entry()->grab_focus();
    } else {
        passwordBox.grab_focus();
    }
    for (;;) {
        // Every result other than OK, Esc's included, ends the run as cancelled.
        if (ShowModal() != kResultOk) return false;
        if (login_.Succeeded()) return true;
        // OK without a success before it (Enter turned into OK): the close is refused unless
        // the confirmation succeeds now.
        Confirm();
        // After a refusal Succeeded is still false, so the loop shows the dialog again with the
        // message in place and the typed text kept.
        if (login_.Succeeded()) return true;
    }
}

bool LoginDialog::on_key_press_event(GdkEventKey* e) {
    // Esc is taken before the base class sees the key, and returning true stops it from going
    // further.
    if (e->keyval == GDK_KEY_Escape) {
        SetModalResult(kResultCancel);
        return true;
    }
    return SkinnedWindow::on_key_press_event(e);
}

}  // namespace xyf
