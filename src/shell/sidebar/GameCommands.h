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
    void Start(const std::vector<TabHostArgs>& plan);
    void Message(const std::string& text);

    ShellController& controller_;
    Gtk::Window& owner_;
    GameTree& tree_;
    std::function<void(const std::string&)> openTab_;
};

}  // namespace xyf
