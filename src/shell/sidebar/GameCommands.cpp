/*
 * Carries out what a user asks of one game: the commands of its menu, and the launch that turns
 * saved accounts into tab hosts. Both launch paths build a list of argument sets through
 * LaunchPlan and end in Start, which offers each set to the warm spare host through a callback.
 * Saving an account, removing an entry and making a session folder can throw Error, which is
 * caught here and shown as a message.
 */
#include "shell/sidebar/GameCommands.h"

#include "catalogue/GameAccountAdder.h"
#include "catalogue/LaunchPlan.h"
#include "platform/Error.h"
#include "platform/ProgramPaths.h"
#include "shell/accounts/AddAccountDialog.h"
#include "shell/accounts/SelectLoginDialog.h"
#include "shell/tabs/TabHostStarter.h"
#include "skin/SkinPrompter.h"

#include <glibmm/main.h>

namespace xyf {

GameCommands::GameCommands(ShellController& controller, Gtk::Window& owner, std::function<void(const std::string&)> openTab)
    : controller_(controller), owner_(owner), tree_(controller.Tree()), openTab_(std::move(openTab)) {}

void GameCommands::Run(const GameMenu& menu, const GameMenu::Item& item) {
    if (!menu.Targets(tree_)) return;
    switch (item.command) {
    case GameMenu::Command::kAddAccount:
        AddAccount(menu);
        break;
    case GameMenu::Command::kLogin:
        // The plan holds a single entry here: the menu item already names the user, so nobody is
        // asked to choose a login as in Launch.
        Start({LaunchPlan::ForAccount({ExecutablePath(), controller_.ContainerHandle().id}, menu.Location(),
                                      item.user, SessionFolderFor(menu.Location(), item.user))});
        break;
    case GameMenu::Command::kFavourite:
        controller_.Lists().AddMyGame(menu.Location(), true);
        break;
    case GameMenu::Command::kInfo:
    case GameMenu::Command::kCommunity: {
        const auto page = item.command == GameMenu::Command::kInfo ? GameMenu::Page::kInfo : GameMenu::Page::kCommunity;
        const std::optional<std::string> address = menu.PageAddress(tree_, controller_.TheCatalogue(), page,
                                                                    controller_.TheSettings().HomeSite());
        // Both tests are needed: a game may have no address for this page, and calling an empty
        // std::function would throw.
        if (address && openTab_) openTab_(*address);
        break;
    }
    case GameMenu::Command::kDelete:
        // The list entry goes first, while the row still leads to its node. The row is tested
        // again before its own deletion, because the calls in between may have changed the tree.
        if (pugi::xml_node node = tree_.Node(menu.Row())) {
            try {
                controller_.Lists().RemoveListEntry(node);
            } catch (const Error& e) {
                Message(e.what());
            }
            if (tree_.Valid(menu.Row())) tree_.DeleteRow(menu.Row());
        }
        break;
    case GameMenu::Command::kSeparator:
        break;
    }
}

void GameCommands::AddAccount(const GameMenu& menu) {
    // A copy of its own, so the caption does not depend on the tree's storage while the dialog
    // runs.
    const std::string caption(tree_.Caption(menu.Row()));
    AddAccountDialog dialog(caption);
    const std::optional<AddAccountDialog::Account> account = dialog.Run(&owner_);
    if (!account) return;
    SkinPrompter prompter;
    try {
        GameAccountAdder(controller_.Profile(), prompter)
            .Store(menu.Location(), account->user, account->caption, account->password,
                   CatalogueSite(controller_.TheCatalogue(), menu.Location()));
    } catch (const Error& e) {
        Message(e.what());
    }
}

// ---- launching --------------------------------------------------------------------------------

void GameCommands::Launch(RowId row) {
    const pugi::xml_node node = tree_.Node(row);
    if (!node) return;
    const std::string location = GameLocation(node);
    const std::vector<std::string> users =
        LaunchPlan::UsersOf(SavedAccounts::Of(controller_.Profile().Document()), location);
    // Handed to LaunchPlan rather than called here, so the plan decides whether the user has to
    // choose among the accounts.
    const auto ask = [this](const std::vector<std::string>& list) {
        SelectLoginDialog dialog(list);
        return dialog.Run(&owner_);
    };
    // The last callback holds location by reference, so it is good for the length of this call. It
    // makes the session folder for a user when the plan asks for it.
    Start(LaunchPlan::ForGame({ExecutablePath(), controller_.ContainerHandle().id}, location, users,
                              controller_.TheSettings().FillForm(), ask,
                              [&](const std::string& user) { return SessionFolderFor(location, user); }));
}

std::string GameCommands::SessionFolderFor(const std::string& location, const std::string& user) {
    ProfileStore& profile = controller_.Profile();
    const AccountNetwork network = ReadAccountNetwork(profile.Accounts().Find(location, user));
    // Tested before a path is built, so an account that does not keep its login gets no folder on
    // disk.
    if (!network.keepLogin) return {};
    const std::string folder = SessionFolder(profile.Path(), network.sessionId);
    if (folder.empty()) return {};
    try {
        MakePrivateFolder(folder);
    } catch (const Error& e) {
        Message(e.what());
        return {};
    }
    return folder;
}

bool GameCommands::NeedsOwnHost(const TabHostArgs& args) {
    // executable, container, location, then the user when the launch is for an account
    if (args.size() < 4) return false;
    // With a fourth argument the launch is for a saved account: args[2] is the location and
    // args[3] the user. A three-entry set has returned false above, since without a user there are
    // no account settings to look up.
    ProfileStore& profile = controller_.Profile();
    return LaunchPlan::NeedsOwnHost(ReadAccountNetwork(profile.Accounts().Find(args[2], args[3])));
}

void GameCommands::Start(const std::vector<TabHostArgs>& plan) {
    // The starter reads the number of open tabs through this callback, so it sees the current
    // count each time it asks.
    TabHostStarter starter([this] { return controller_.Protocol().Tabs().size(); });
    starter.StartAll(plan, [this](const TabHostArgs& args) { return controller_.Spare().Adopt(args, NeedsOwnHost(args)); });
    // The next spare once this launch's page had its time, so it does not slow that page down.
    constexpr unsigned kSpareAfterLaunchMs = 3000;
    Glib::signal_timeout().connect_once([this] { controller_.ReplenishSpareHost(); }, kSpareAfterLaunchMs);
}

void GameCommands::Message(const std::string& text) { SkinPrompter().ShowMessageBox(text, "提示", MessageButtons::Ok); }

}  // namespace xyf
