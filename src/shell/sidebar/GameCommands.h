#pragma once
#include "catalogue/GameMenu.h"
#include "catalogue/GameTree.h"
#include "catalogue/LaunchPlan.h"
#include "shell/controller/ShellController.h"

#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

namespace xyf {

// What the side bar does for a game: the game menu's commands and launching, with the dialogs
// they ask through. Each acts on the row it was given and does nothing once that row is gone.
class GameCommands {
public:
    GameCommands(ShellController& controller, Gtk::Window& owner, std::function<void(const std::string&)> openTab);

    void Run(const GameMenu& menu, const GameMenu::Item& item);
    // A double-click on a game: one tab host per chosen saved account.
    void Launch(RowId row);

private:
    void AddAccount(const GameMenu& menu);
    // The folder an account's tab host keeps its website data in, made private if new; empty
    // for an account without "保持登录" (or when the folder cannot be made: said, and an empty session).
    std::string SessionFolderFor(const std::string& location, const std::string& user);
    // Whether this start needs a host of its own rather than the warm spare (the account keeps its
    // logins, or has its own proxy or user agent).
    bool NeedsOwnHost(const TabHostArgs& args);
    void Start(const std::vector<TabHostArgs>& plan);
    void Message(const std::string& text);

    ShellController& controller_;
    Gtk::Window& owner_;
    GameTree& tree_;
    std::function<void(const std::string&)> openTab_;
};

}  // namespace xyf
