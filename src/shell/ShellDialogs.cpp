/*
 * Lays out the main window's small modal dialogs and reads their answers. Each constructor places
 * its widgets at pixel positions, and where there is an edit box Enter acts as OK. Run then
 * centres the form, blocks in ShowModal and copies the widgets' state into a plain answer. The two
 * prompts with check boxes fill their answer even when cancelled, so ok decides whether the rest
 * counts; the password and refresh dialogs return nothing unless OK was given. The file chooser at
 * the end is a plain GTK dialog that follows the second pattern.
 */
#include "shell/ShellDialogs.h"

#include "skin/MessageBox.h"

#include <gtkmm/filechooserdialog.h>

namespace xyf {

namespace {

// The modal result that counts as OK: EnterIsOk sets it and each Run compares with it, so any
// other value is a cancel.
constexpr int kResultOkay = 1;

// Centred on the owner (the main window) when there is one.
void CentreOn(TSkinForm& form, Gtk::Window* owner) {
    if (!owner) {
        form.set_position(Gtk::WIN_POS_CENTER);
        return;
    }
    // CENTER_ON_PARENT takes the parent from this transient link.
    form.set_transient_for(*owner);
    form.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
}

// Enter in an edit box presses OK, as the default button would.
void EnterIsOk(TSkinForm& form, Gtk::Entry& entry) {
    // The lambda holds a reference to the form, so the entry must not outlive it; here each entry
    // is a member of its own form.
    entry.signal_activate().connect([&form] { form.SetModalResult(kResultOkay); });
}

}  // namespace

TfrmClose::TfrmClose(long checkedAction) : TSkinForm(true, 278, 136) {
    set_title(kClosePromptCaption);
    Gtk::RadioButton::Group group = noAction_.get_group();
    // The index is both the place in kCloseActionCaptions and the action value Run returns. The
    // rows fall at y 16, 40 and 64.
    for (int i = 0; i < 3; ++i) {
        Radios[i].set_group(group);
        Radios[i].set_label(kCloseActionCaptions[i]);
        Client().put(Radios[i], 24, 16 + 24 * i);
        Radios[i].show();
    }
    // A value that names no action checks none of the three: the hidden one holds the group.
    if (checkedAction >= 0 && checkedAction < 3) Radios[checkedAction].set_active(true);
    else noAction_.set_active(true);
    original_ = checkedAction;
    DontAsk.set_label(kCloseDontAskCaption);
    Client().put(DontAsk, 24, 104);
    DontAsk.show();
    SetShowSeparator(true);
    AddDialogButtons(1);
}

ClosePromptAnswer TfrmClose::Run(Gtk::Window* owner) {
    CentreOn(*this, owner);
    ClosePromptAnswer a;
    a.ok = ShowModal() == kResultOkay;
    // Starts from the constructor's value, so one that names no radio survives: with checkedAction
    // 7 and nothing picked, action comes back as 7, and picking the second radio makes it 1.
    a.action = original_;
    for (int i = 0; i < 3; ++i)
        if (Radios[i].get_active()) a.action = i;
    a.dontAskAgain = DontAsk.get_active();
    return a;
}

TForm1::TForm1(const std::string& pageTitle) : TSkinForm(true, 300, 130) {
    set_title(kSavePromptCaption);
    StaticText1.set_text("帐号名称");
    Client().put(StaticText1, 16, 18);
    Edit1.set_text(pageTitle);
    Edit1.set_size_request(200, -1);
    Client().put(Edit1, 80, 12);
    CheckBox1.set_label("以后不再询问");
    Client().put(CheckBox1, 16, 50);
    CheckBox2.set_label("不保存该帐号");
    Client().put(CheckBox2, 160, 50);
    // The casts give the braced list a single element type, which could not be deduced from the
    // different widget classes.
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(&StaticText1), static_cast<Gtk::Widget*>(&Edit1),
                           static_cast<Gtk::Widget*>(&CheckBox1), static_cast<Gtk::Widget*>(&CheckBox2)})
        w->show();
    EnterIsOk(*this, Edit1);
    AddDialogButtons(1);
}

SavePromptAnswer TForm1::Run(Gtk::Window* owner) {
    CentreOn(*this, owner);
    SavePromptAnswer a;
    a.ok = ShowModal() == kResultOkay;
    a.caption = Edit1.get_text();
    a.dontAskAgain = CheckBox1.get_active();
    a.dontSave = CheckBox2.get_active();
    return a;
}

// Tall enough that the edit box stays clear of the separator over the dialog buttons.
TfrmPass::TfrmPass() : TSkinForm(true, 260, 96) {
    set_title(kProtectPasswordCaption);
    Edit1.set_visibility(false);
    Edit1.set_invisible_char('*');
    Edit1.set_size_request(228, -1);
    Client().put(Edit1, 16, 14);
    Edit1.show();
    EnterIsOk(*this, Edit1);
    SetShowSeparator(true);
    AddDialogButtons(1);
}

std::optional<std::string> TfrmPass::Run(Gtk::Window* owner) {
    CentreOn(*this, owner);
    Edit1.grab_focus();
    if (ShowModal() != kResultOkay) return std::nullopt;
    // An empty password confirmed with OK is an empty string, which differs from the nullopt of a
    // cancel.
    return std::string(Edit1.get_text());
}

TfrmSetRefresh::TfrmSetRefresh(const std::string& proposed) : TSkinForm(true, 260, 150) {
    set_title("设置刷新频率(秒)");
    Label1.set_text("页面刷新间隔");
    Label2.set_text("秒");
    Note1.set_text("注意：");
    Note2.set_text("请不要设置过短的时间间隔");
    Note3.set_text("推荐设置大于20秒");
    Edit1.set_text(proposed);
    Edit1.set_width_chars(8);
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(&Label1), static_cast<Gtk::Widget*>(&Label2),
                           static_cast<Gtk::Widget*>(&Edit1), static_cast<Gtk::Widget*>(&Note1),
                           static_cast<Gtk::Widget*>(&Note2), static_cast<Gtk::Widget*>(&Note3)})
        w->show();
    // The edit box 3 pixels right of its label, "秒" 3 pixels right of the edit box (a hidden
    // widget measures 0 wide, so they are shown first).
    int labelWidth = 0, natural = 0;
    Label1.get_preferred_width(labelWidth, natural);
    int editWidth = 0;
    Edit1.get_preferred_width(editWidth, natural);
    Client().put(Label1, 16, 18);
    // With a label 84 wide and an edit box 90 wide, the box lands at 16 + 84 + 3 = 103 and the
    // unit label at 103 + 90 + 3 = 196.
    Client().put(Edit1, 16 + labelWidth + 3, 12);
    Client().put(Label2, 16 + labelWidth + 3 + editWidth + 3, 18);
    Client().put(Note1, 16, 52);
    Client().put(Note2, 16, 70);
    Client().put(Note3, 16, 88);
    for (Gtk::Label* n : {&Note1, &Note2, &Note3}) n->override_color(Gdk::RGBA("red"));
    EnterIsOk(*this, Edit1);
    SetShowSeparator(true);
    AddDialogButtons(1);
}

std::optional<std::string> TfrmSetRefresh::Run(Gtk::Window* owner) {
    CentreOn(*this, owner);
    if (ShowModal() != kResultOkay) return std::nullopt;
    // The text goes back as typed; whether it is a number, or a long enough interval, is not
    // checked here.
    return std::string(Edit1.get_text());
}

namespace {

std::optional<std::string> ChooseFile(Gtk::Window* owner, Gtk::FileChooserAction action, const char* title,
                                      const char* accept) {
    Gtk::FileChooserDialog dialog(title, action);
    if (owner) dialog.set_transient_for(*owner);
    dialog.set_modal(true);
    dialog.add_button("取消", Gtk::RESPONSE_CANCEL);
    dialog.add_button(accept, Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    dialog.set_local_only(true);
    dialog.set_default_size(720, 480);
    if (dialog.run() != Gtk::RESPONSE_ACCEPT) return std::nullopt;
    std::string file = dialog.get_filename();
    // A choice without a path is treated like a cancel, so a returned value is never empty.
    if (file.empty()) return std::nullopt;
    return file;
}

}  // namespace

std::optional<std::string> ChooseAccountFileToSave(Gtk::Window* owner) {
    return ChooseFile(owner, Gtk::FILE_CHOOSER_ACTION_SAVE, "另存为", "保存");
}

}  // namespace xyf
