/*
 * Shows the account manager page in a modal skinned window, loading the page on each Run before
 * the modal loop starts.
 */
#include "shell/AccountSettingsDialog.h"

#include "shell/DialogPlacement.h"

namespace xyf {

AccountSettingsDialog::AccountSettingsDialog(ProfileStore& store, Prompter& prompter,
                                             AccountManagerPage::AskNewAccount askNewAccount)
    : SkinnedWindow(true, AccountManagerPage::kWidth + 16, AccountManagerPage::kHeight + 48),
      page(store, prompter, std::move(askNewAccount)) {
    set_title("游戏大厅设置");
    // x 8 is half of the 16 pixels added to the page width above.
    Client().put(page, 8, 0);
    Client().show_all();
    SetShowSeparator(true);
    AddDialogButtons(0);
}

void AccountSettingsDialog::Run(Gtk::Window* owner) {
    CentreDialogOn(*this, owner);
    page.Load();
    ShowModal();
}

}  // namespace xyf
