#pragma once
#include "catalogue/GameMenu.h"
#include "shell/menus/MenuEntry.h"
#include "shell/controller/ShellController.h"
#include "shell/bars/ToolbarLayout.h"
#include "skin/OwnerDrawnBar.h"

#include <gtkmm/menu.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <vector>

namespace xyf {

// The shell's menus, built from the menu tables when they open; their items run the
// controller's commands.
class ShellMenus {
public:
    ShellMenus(Gtk::Window& owner, ShellController& controller) : owner_(owner), controller_(controller) {}
    ~ShellMenus() { hostTrayTimer_.disconnect(); }
    ShellMenus(const ShellMenus&) = delete;
    ShellMenus& operator=(const ShellMenus&) = delete;

    // At the pointer, for the tab the tab bar remembered.
    void ShowTabMenu();
    // A toolbar drop-down at (x, y) of `bar`.
    void ShowToolMenu(ToolMenu menu, OwnerDrawnBar& bar, int x, int y);

    // The main menu centred horizontally under a screen point; `closed` once it has gone and a
    // chosen command has run.
    void ShowMainMenu(int x, int y, std::function<void()> closed);
    // The tray menu at the pointer of the press on the tray icon.
    void ShowTrayMenu(const GdkEvent* trigger);

    // The tray menu as a StatusNotifierItem host shows it: plain items from the same rows, kept
    // in step with the commands' states while the menus live.
    GtkMenu* HostTrayMenu();

    // The side bar's game menu at the pointer, or under `rect` of `anchor` when one is given (the
    // menu key): its items in order, each running `run`; `closed` once the menu has gone and a
    // chosen command has run.
    void ShowGameMenu(const GameMenu& menu, std::function<void(const GameMenu&, const GameMenu::Item&)> run,
                      std::function<void()> closed, Gtk::Widget* anchor = nullptr, Gdk::Rectangle rect = {});

    // The menu opened last, for the window report; null before the first.
    Gtk::Menu* LastMenu() const { return menu_.get(); }
    // A menu or submenu opened or closed.
    std::function<void()> onShownOrHidden;

private:
    Gtk::Menu& Build(const std::vector<MenuEntry>& entries);
    // Every menu of the shell is owner-drawn from the skin: its items are the skin's.
    static std::unique_ptr<Gtk::Menu> NewMenu();
    // A submenu's check marks are asked for when it opens, not with its parent: they may ask a
    // tab's host, and a host that does not answer must not hold up the menu around them.
    void Fill(Gtk::Menu& menu, const std::vector<MenuEntry>& entries, bool checksWhenShown);
    void ReportShowing(Gtk::Menu& menu);

    // The host renders its copy of the menu without asking us first: the states are refreshed
    // on a timer instead of when it opens.
    void RefreshHostTrayMenu();

    Gtk::Window& owner_;
    ShellController& controller_;
    std::unique_ptr<Gtk::Menu> menu_;
    std::unique_ptr<Gtk::Menu> hostTrayMenu_;
    std::vector<std::function<void()>> hostTrayStates_;
    sigc::connection hostTrayTimer_;
    // While a check mark is set from its command's state: setting it activates the item.
    bool settingChecks_ = false;
};

}  // namespace xyf
