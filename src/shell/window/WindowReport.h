#pragma once
#include "shell/tabs/HostPanel.h"
#include "shell/controller/ShellController.h"
#include "shell/menus/ShellMenus.h"
#include "shell/sidebar/SideBar.h"
#include "shell/bars/StatusBarView.h"
#include "shell/bars/TabBarView.h"
#include "shell/bars/ToolBarView.h"
#include "shell/tray/TrayIcon.h"

#include <gtkmm/window.h>

#include <functional>
#include <string>

namespace xyf {

// With XYF_E2E_REPORT set, end-to-end tests read the main window's parts in screen
// coordinates from stdout: a block of lines whenever what they see changed, ended by "end".
// The report reads the views' last layout and paint and the controller's state.
class WindowReport {
public:
    WindowReport(Gtk::Window& window, ToolBarView& toolBar, TabBarView& tabBar, HostPanel& panel,
                 StatusBarView& statusBar, const ShellMenus& menus, const ShellController& controller);
    ~WindowReport();
    WindowReport(const WindowReport&) = delete;
    WindowReport& operator=(const WindowReport&) = delete;

    // At the window's first frame: its size and the search box's as painted, then "painted".
    void FirstPaint();
    // The side bar's state goes into every report once it exists.
    void SetSideBar(const SideBar* sideBar) { sideBar_ = sideBar; }
    // The tray icon's state and place while it exists.
    void SetTray(const TrayIcon* tray) { tray_ = tray; }
    // More lines from parts the report does not know (the update's state and window).
    std::function<std::string()> extraLines;
    // A report at the end of the next frame, once layout and paint are done: a report written
    // between a state change and the layout it causes would show the old places. While the
    // window is unmapped (no frames), once the main loop is idle.
    void Queue();

private:
    static void OnAfterPaint(GdkFrameClock* clock, gpointer self);
    void Write();
    // While the window is hidden: the tray icon, an open menu and the tabs.
    void WriteHidden();
    std::string TrayLine() const;
    // The last line of every report: the tab count, the active tab and full screen.
    std::string TabsLine() const;
    void Emit(const std::string& text);

    const bool wanted_;
    Gtk::Window& window_;
    ToolBarView& toolBar_;
    TabBarView& tabBar_;
    HostPanel& panel_;
    StatusBarView& statusBar_;
    const ShellMenus& menus_;
    const ShellController& controller_;
    const SideBar* sideBar_ = nullptr;
    const TrayIcon* tray_ = nullptr;
    GdkFrameClock* clock_ = nullptr;
    gulong afterPaint_ = 0;
    bool queued_ = false;
    sigc::connection idle_;
    std::string last_;
};

}  // namespace xyf
