#include "shell/accounts/AddAccountDialog.h"

#include "platform/Prompter.h"
#include "shell/common/DialogPlacement.h"
#include "skin/SkinPrompter.h"

#include <gtkmm/cssprovider.h>

#include <algorithm>

namespace xyf {

// GTK's entries are taller than 21 pixels: the rows are spaced by what an entry needs.
constexpr int kRowPitch = 36;

AddAccountDialog::AddAccountDialog(const std::string& gameCaption) : SkinnedWindow(true, 313, 174 + 4 * (kRowPitch - 24)) {
    set_title("添加帐号");
    group_.set_size_request(281, 115 + 4 * (kRowPitch - 24));
    Client().put(group_, 16, 8);
    struct Row {
        Gtk::Label& label;
        Gtk::Entry& box;
        int y;
    };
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
    for (Gtk::Entry* box : {&nameBox, &accountBox, &passwordBox}) EnterAnswersOk(*this, *box);
    Client().show_all();
    SetShowSeparator(true);
    AddDialogButtons(1);
}

AddAccountDialog::AddAccountDialog(const Catalogue& catalogue) : AddAccountDialog(std::string("请选择游戏")) {
    catalogue_ = &catalogue;
    nameBox.set_text("");
    // The box narrows by the button's width; only the button opens the picker.
    constexpr int kButtonWidth = 24;
    gameBox.set_size_request(201 - kButtonWidth, 21);
    dropButton.set_label("▼");
    // Exactly the narrow strip beside the box, as high as the box: no theme padding.
    auto css = Gtk::CssProvider::create();
    try {
        css->load_from_data("button { padding: 0; min-width: 0; min-height: 0; }");
        dropButton.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    } catch (const Glib::Error&) {
        // The theme's padding then: the button is only wider.
    }
    int boxHeight = 0, naturalHeight = 0;
    gameBox.get_preferred_height(boxHeight, naturalHeight);
    dropButton.set_size_request(kButtonWidth, std::max(21, boxHeight));
    dropButton.set_can_focus(false);
    Client().put(dropButton, 16 + 64 + 201 - kButtonWidth, 12 + kRowPitch + 8);
    dropButton.show();
    dropButton.signal_clicked().connect([this] { DropPicker(); });
    picker_.onPick = [this](const std::string& caption, const std::string& location) {
        gameBox.set_text(caption);
        gameBox.set_tooltip_text(location);
        location_ = location;
        if (nameBox.get_text().empty()) nameBox.set_text(caption);
        accountBox.grab_focus();
    };
}

void AddAccountDialog::DropPicker() {
    if (!catalogue_) return;
    // Filled on each opening from the catalogue as it is now, so a refresh in between is seen.
    picker_.Drop(GamePickerRows(*catalogue_), gameBox, 201);
}

std::optional<AddAccountDialog::Account> AddAccountDialog::Run(Gtk::Window* owner) {
    CentreDialogOn(*this, owner);
    accountBox.grab_focus();
    for (;;) {
        if (ShowModal() != kResultOk) return std::nullopt;
        if (accountBox.get_text().empty()) {
            // Refused: the dialog comes back with the focus in the account box.
            SkinPrompter().ShowMessageBox("请输入帐号！", "提示", MessageButtons::Ok);
            accountBox.grab_focus();
            continue;
        }
        // An account without a game could never be launched.
        if (catalogue_ && location_.empty()) {
            SkinPrompter().ShowMessageBox("请选择游戏！", "提示", MessageButtons::Ok);
            continue;
        }
        return Account{nameBox.get_text(), accountBox.get_text(), passwordBox.get_text(), location_};
    }
}

}  // namespace xyf
