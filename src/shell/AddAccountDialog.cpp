/*
 * Asks for a new account in a modal form and hands back the typed text. The constructor places
 * four label and entry rows at fixed coordinates over a frame. Run repeats the modal loop until
 * the answer is something other than OK or the account box has text; the boxes are members, so a
 * refused OK loses nothing that was typed.
 */
#include "shell/AddAccountDialog.h"

#include "platform/Prompter.h"
#include "shell/DialogPlacement.h"
#include "skin/SkinPrompter.h"

namespace xyf {

// GTK's entries are taller than 21 pixels: the rows are spaced by what an entry needs.
constexpr int kRowPitch = 36;

// With a pitch of 36 the four rows add 4 * (36 - 24) = 48 pixels, to the window and the frame
// alike: 222 and 163 high.
AddAccountDialog::AddAccountDialog(const std::string& gameCaption) : SkinnedWindow(true, 313, 174 + 4 * (kRowPitch - 24)) {
    set_title("添加帐号");
    group_.set_size_request(281, 115 + 4 * (kRowPitch - 24));
    Client().put(group_, 16, 8);
    struct Row {
        Gtk::Label& label;
        Gtk::Entry& box;
        int y;
    };
    // The widgets are children of the Fixed, not of the frame, so each y (12, 48, 84, 120) gets
    // the frame's own offset of 8 added.
    for (const Row& r : {Row{nameLabel_, nameBox, 12}, Row{gameLabel_, gameBox, 12 + kRowPitch},
                         Row{accountLabel_, accountBox, 12 + 2 * kRowPitch}, Row{passwordLabel_, passwordBox, 12 + 3 * kRowPitch}}) {
        Client().put(r.label, 32, r.y + 8 + 8);
        r.box.set_size_request(201, 21);
        Client().put(r.box, 16 + 64, r.y + 8);
    }
    nameBox.set_text(gameCaption);
    gameBox.set_text(gameCaption);
    gameBox.set_sensitive(false);
    passwordBox.set_visibility(false);
    passwordBox.set_invisible_char('*');
    // gameBox is left out: it is insensitive and gets no key presses.
    for (Gtk::Entry* box : {&nameBox, &accountBox, &passwordBox}) EnterAnswersOk(*this, *box);
    Client().show_all();
    SetShowSeparator(true);
    AddDialogButtons(1);
}

std::optional<AddAccountDialog::Account> AddAccountDialog::Run(Gtk::Window* owner) {
    CentreDialogOn(*this, owner);
    accountBox.grab_focus();
    for (;;) {
        if (ShowModal() != kResultOk) return std::nullopt;
        if (!accountBox.get_text().empty())
            return Account{nameBox.get_text(), accountBox.get_text(), passwordBox.get_text()};
        // Refused: the dialog comes back with the focus in the account box.
        SkinPrompter().ShowMessageBox("请输入帐号！", "提示", MessageButtons::Ok);
        accountBox.grab_focus();
    }
}

}  // namespace xyf
