/*
 * Turns menu rows into GTK menus, pops them up and sends chosen commands to the controller. Menus
 * opened by the shell itself are made anew for each opening and held in menu_, so captions and
 * enabled states are current and the previous menu is destroyed. The tray host's menu is instead
 * made once and kept in step by a timer. Both kinds share settingChecks_, which tells an item
 * activated by a state update from one the user chose.
 */
#include "shell/menus/ShellMenus.h"

#include "shell/menus/ShellMenuTables.h"
#include "skin/HintWindows.h"
#include "skin/SkinMenuItem.h"

#include <glibmm/main.h>

#include <utility>

namespace xyf {

// The reference lasts until the next Build or ShowGameMenu, which replaces menu_. The top level
// asks for its check marks at once, hence false.
Gtk::Menu& ShellMenus::Build(const std::vector<MenuEntry>& entries) {
    menu_ = NewMenu();
    Fill(*menu_, entries, false);
    return *menu_;
}

std::unique_ptr<Gtk::Menu> ShellMenus::NewMenu() {
    auto menu = std::make_unique<Gtk::Menu>();
    StyleSkinMenu(*menu);
    return menu;
}

// Runs once for the menu itself and again for each submenu. Captions and enabled states are read
// here in both cases; only a submenu's check marks wait until it opens.
void ShellMenus::Fill(Gtk::Menu& menu, const std::vector<MenuEntry>& entries, bool checksWhenShown) {
    // Submenus arrive as plain Gtk::Menu objects and get the skin here.
    StyleSkinMenu(menu);
    std::vector<std::pair<Gtk::CheckMenuItem*, ShellCommand>> checks;
    for (const MenuEntry& e : entries) {
        if (e.separator) {
            menu.append(*Gtk::manage(new SkinSeparatorMenuItem(-1)));
            continue;
        }
        Gtk::MenuItem* item = nullptr;
        const char* caption = e.captionFor ? e.captionFor(controller_) : e.caption;
        if (e.check) {
            auto* check = Gtk::manage(new SkinCheckMenuItem(e.image, caption));
            checks.emplace_back(check, e.command);
            item = check;
        } else {
            item = Gtk::manage(new SkinMenuItem(e.image, caption));
        }
        if (e.enabled) item->set_sensitive(e.enabled(controller_));
        if (!e.submenu.empty()) {
            auto* sub = Gtk::manage(new Gtk::Menu());
            Fill(*sub, e.submenu, true);
            item->set_submenu(*sub);
        }
        // The command is copied into the handler, which outlives this loop. The flag is tested on
        // activation: without it, ticking "锁定标签" to match a locked tab would run kLockTab as if
        // the user had chosen it.
        if (e.command != ShellCommand::kNone)
            item->signal_activate().connect([this, command = e.command] {
                if (!settingChecks_) controller_.Run(command);
            });
        menu.append(*item);
    }
    // Holds its own copy of `checks`, since a submenu calls it on every later opening, long after
    // this function has returned. The item pointers stay valid because the menu owns the items.
    auto setChecks = [this, checks] {
        settingChecks_ = true;
        for (const auto& [check, command] : checks) check->set_active(controller_.Checked(command));
        settingChecks_ = false;
    };
    if (!checksWhenShown)
        setChecks();
    else if (!checks.empty())
        menu.signal_map().connect(setChecks);
    ReportShowing(menu);
}

// Fill calls this for submenus too, so each of them reports its own opening and closing. The
// callback is looked up when the signal comes, so it may be set after the menu was built.
void ShellMenus::ReportShowing(Gtk::Menu& menu) {
    // End-to-end reports follow a menu as it opens and closes.
    menu.signal_map().connect([this] {
        HideHintWindows();  // a button's tooltip would stay over the menu
        if (onShownOrHidden) onShownOrHidden();
    });
    menu.signal_unmap().connect([this] {
        if (onShownOrHidden) onShownOrHidden();
    });
}

// A null trigger makes GTK use the event being handled, so this is to be called from an input
// handler.
void ShellMenus::ShowTabMenu() {
    Gtk::Menu& m = Build(TabMenuEntries());
    m.show_all();
    if (!m.get_attach_widget()) m.attach_to_widget(owner_);
    m.popup_at_pointer(nullptr);
}

void ShellMenus::ShowToolMenu(ToolMenu menu, OwnerDrawnBar& bar, int x, int y) {
    // Leaves before Build, so the menu opened last stays in menu_.
    if (menu == ToolMenu::kNone) return;
    Gtk::Menu& m = Build(menu == ToolMenu::kRefresh ? RefreshMenuEntries() : AccountMenuEntries());
    m.show_all();
    if (!m.get_attach_widget()) m.attach_to_widget(owner_);
    // The button's tooltip, still on its delay, would come up over the menu; the bar's next
    // pointer move gives the bar its tooltip back.
    bar.set_has_tooltip(false);
    // The bar has no window of its own: its point in its toplevel's window (the main window's,
    // or the overflow bar's).
    Gtk::Widget* top = bar.get_toplevel();
    // A point (5, 20) in a bar lying at (100, 30) of its toplevel becomes (105, 50), and the
    // menu's top left corner is put there.
    int tx = 0, ty = 0;
    bar.translate_coordinates(*top, x, y, tx, ty);
    m.popup_at_rect(top->get_window(), Gdk::Rectangle(tx, ty, 1, 1), Gdk::GRAVITY_NORTH_WEST, Gdk::GRAVITY_NORTH_WEST,
                    nullptr);
}

void ShellMenus::ShowMainMenu(int x, int y, std::function<void()> closed) {
    Gtk::Menu& m = Build(MainMenuEntries());
    // A chosen item runs before `closed`, which waits for the next idle.
    m.signal_deactivate().connect([closed] { Glib::signal_idle().connect_once(closed); });
    m.show_all();
    if (!m.get_attach_widget()) m.attach_to_widget(owner_);
    // Centred horizontally under the screen point.
    Glib::RefPtr<Gdk::Window> window = owner_.get_window();
    // GTK wants the rectangle relative to the window: with the window's origin at (200, 40), the
    // screen point (500, 60) becomes (300, 20).
    int ox = 0, oy = 0;
    if (window) window->get_origin(ox, oy);
    m.popup_at_rect(window, Gdk::Rectangle(x - ox, y - oy, 1, 1), Gdk::GRAVITY_NORTH, Gdk::GRAVITY_NORTH, nullptr);
}

void ShellMenus::ShowTrayMenu(const GdkEvent* trigger) {
    Gtk::Menu& m = Build(TrayMenuEntries());
    m.show_all();
    m.popup_at_pointer(trigger);
}

// Later calls return the same menu. It stays owned by this object, so the caller must not free it
// or use it after the ShellMenus is gone.
GtkMenu* ShellMenus::HostTrayMenu() {
    if (hostTrayMenu_) return hostTrayMenu_->gobj();
    hostTrayMenu_ = std::make_unique<Gtk::Menu>();
    for (const MenuEntry& e : TrayMenuEntries()) {
        if (e.separator) {
            hostTrayMenu_->append(*Gtk::manage(new Gtk::SeparatorMenuItem()));
            continue;
        }
        Gtk::MenuItem* item = nullptr;
        if (e.check) {
            auto* check = Gtk::manage(new Gtk::CheckMenuItem(e.caption));
            // Each entry brings one item up to date and is run by RefreshHostTrayMenu, which
            // raises settingChecks_ around it so that set_active does not run the command. The
            // item pointers live as long as hostTrayMenu_.
            hostTrayStates_.push_back([this, check, command = e.command] {
                if (check->get_active() != controller_.Checked(command)) check->set_active(controller_.Checked(command));
            });
            item = check;
        } else {
            item = Gtk::manage(new Gtk::MenuItem(e.caption));
        }
        if (e.enabled)
            hostTrayStates_.push_back([this, item, enabled = e.enabled] { item->set_sensitive(enabled(controller_)); });
        if (e.command != ShellCommand::kNone)
            item->signal_activate().connect([this, command = e.command] {
                if (!settingChecks_) controller_.Run(command);
            });
        hostTrayMenu_->append(*item);
    }
    hostTrayMenu_->show_all();
    // Sets the states once now, so the host does not show defaults until the first tick. With the
    // present rows only "检查新版本" adds an entry to the list; with none, no timer would start.
    // Returning true keeps the 500 ms timer going until the destructor disconnects it.
    RefreshHostTrayMenu();
    if (!hostTrayStates_.empty())
        hostTrayTimer_ = Glib::signal_timeout().connect(
            [this] {
                RefreshHostTrayMenu();
                return true;
            },
            500);
    return hostTrayMenu_->gobj();
}

void ShellMenus::RefreshHostTrayMenu() {
    settingChecks_ = true;
    for (const auto& set : hostTrayStates_) set();
    settingChecks_ = false;
}

// Does not go through Fill, as game items carry no check marks, submenus or shell commands here;
// only the separator and reporting steps are alike.
void ShellMenus::ShowGameMenu(const GameMenu& menu, std::function<void(const GameMenu&, const GameMenu::Item&)> run,
                              std::function<void()> closed, Gtk::Widget* anchor, Gdk::Rectangle rect) {
    menu_ = NewMenu();
    for (const GameMenu::Item& item : menu.Items()) {
        if (item.command == GameMenu::Command::kSeparator) {
            menu_->append(*Gtk::manage(new SkinSeparatorMenuItem(-1)));
            continue;
        }
        auto* entry = Gtk::manage(new SkinMenuItem(-1, item.caption));
        // Each handler keeps copies of `run`, the menu and the item, so the caller's GameMenu need
        // not outlive this call.
        entry->signal_activate().connect([run, menu, item] { run(menu, item); });
        menu_->append(*entry);
    }
    ReportShowing(*menu_);
    // The chosen item runs after the menu deactivated: `closed` waits for the next idle.
    menu_->signal_deactivate().connect([closed] { Glib::signal_idle().connect_once(closed); });
    menu_->show_all();
    if (!menu_->get_attach_widget()) menu_->attach_to_widget(owner_);
    // The menu hangs from the bottom left corner of `rect`. An anchor that has no window yet
    // cannot place it, so the pointer is used instead.
    if (anchor && anchor->get_window())
        menu_->popup_at_rect(anchor->get_window(), rect, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
    else
        menu_->popup_at_pointer(nullptr);
}

}  // namespace xyf
