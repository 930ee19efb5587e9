#pragma once
#include "shell/AccountManagerPage.h"
#include "skin/SkinnedWindow.h"

namespace xyf {

// "游戏大厅设置" holding the account manager page; it loads the page when shown.
class AccountSettingsDialog : public SkinnedWindow {
public:
    AccountSettingsDialog(ProfileStore& store, Prompter& prompter, AccountManagerPage::AskNewAccount askNewAccount);
    void Run(Gtk::Window* owner);

    AccountManagerPage page;
};

}  // namespace xyf
