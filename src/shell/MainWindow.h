#pragma once
#include "platform/Bus.h"
#include "settings/Settings.h"
#include "shell/Banner.h"
#include "shell/ShellController.h"
#include "shell/ShellView.h"
#include "shell/StatusBarLayout.h"
#include "shell/TabBarLayout.h"
#include "shell/ToolbarLayout.h"
#include "skin/OwnerDrawnBar.h"
#include "skin/SkinnedWindow.h"

#include <gtkmm/box.h>
#include <gtkmm/menu.h>
#include <gtkmm/overlay.h>
#include <gtkmm/socket.h>
#include <gtkmm/stack.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace xyf {

class BrowserControl;

// The shell's main window: toolbar, tab bar, Panel2 with one socket per tab, status bar; the
// tab hosts registering on the bus become its tabs.
class MainWindow : public SkinnedWindow, private ShellView {
public:
    MainWindow(Bus& bus, Settings& settings);
    ~MainWindow() override;

    // The window tab hosts are started with (their container).
    WindowHandle ContainerHandle() const { return controller_.ContainerHandle(); }
    ShellProtocol& Protocol() { return controller_.Protocol(); }
    TabFlow& Flow() { return controller_.Flow(); }

    // Opens an in-process tab on an address; its browser control.
    BrowserControl* OpenInProcessTab(const std::string& address);
    // The close request, as the close button and the window manager's close make it.
    void Close() override;
    // The shell ends: the destruction steps run, then `onEnded`.
    void Shutdown();
    std::function<void()> onEnded;

    // "保存当前帐号".
    void SaveCurrentAccountCommand() { controller_.SaveCurrentAccount(); }
    void ToggleFullScreen() { controller_.ToggleFullScreen(); }
    bool IsFullScreen() const { return controller_.IsFullScreen(); }
    void OpenOverflowBar();

    ProfileStore& Profile() { return controller_.Profile(); }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    bool on_key_press_event(GdkEventKey* e) override;
    void on_show() override;

private:
    // ShellView
    void SyncHosts(const std::vector<ShellTab>& tabs) override;
    void ShowHost(TabKey host) override;
    void HideHost(TabKey host) override;
    void OpenTab(const std::string& address) override { OpenInProcessTab(address); }
    std::optional<std::string> AskPassword() override;
    std::optional<std::string> AskRefreshInterval(const std::string& proposed) override;
    void ShowNavigation(bool canGoBack, bool canGoForward) override;
    void RepaintTabBar() override { tabBar_.Repaint(); }
    void RepaintStatusBar() override { statusBar_.Repaint(); }
    void Raise() override { present(); }
    void HideToTray() override { hide(); }
    ClosePromptAnswer ShowClosePrompt(long checkedAction) override;
    std::optional<std::string> ChooseAccountFileToSave() override;
    WindowPlacement CurrentPlacement() const override;
    bool IsMinimized() const override { return minimised_; }
    SavePromptAnswer ShowSavePrompt(const std::string& pageTitle) override;
    // The shell's one message box.
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override;

    // FullScreenWindow
    bool IsMaximized() const override { return maximised_; }
    void Maximize() override { maximize(); }
    void SetToolBarVisible(bool visible) override { toolBar_.set_visible(visible); }
    bool IsSideBarExpanded() const override { return false; }
    void SetSideBarExpanded(bool) override {}
    bool IsStatusBarVisible() const override { return statusBar_.get_visible(); }
    void SetStatusBarVisible(bool visible) override { statusBar_.set_visible(visible); }
    void SetFullScreenFlag(bool on) override { SetFullScreen(on); }
    void NudgeLayout() override { queue_resize(); }

    bool on_window_state_event(GdkEventWindowState* e) override;

    void BuildWidgets();
    void LayoutBars();
    // ADTop at first show: the banner page compiled into the executable, in the web process of
    // the page `neighbour` (one web process fewer for the shell).
    void ShowBanner(WebKitWebView* neighbour);
    Gtk::Socket* SocketOf(int index);

    void DrawToolBar(OwnerDrawnBar& bar, const Cairo::RefPtr<Cairo::Context>& cr, ToolBarId id);
    void DrawTabBar(const Cairo::RefPtr<Cairo::Context>& cr);
    void DrawStatusBar(const Cairo::RefPtr<Cairo::Context>& cr);
    void ToolBarMouseDown(OwnerDrawnBar& bar, ToolBarId id);
    void ToolBarMouseUp(OwnerDrawnBar& bar, ToolBarId id);
    void PopupAt(Gtk::Menu& menu, OwnerDrawnBar& bar, int x, int y);
    void ShowTabMenu();
    void ShowRefreshMenu(OwnerDrawnBar& bar, int x, int y);
    void ShowAccountMenu(OwnerDrawnBar& bar, int x, int y);
    // With XYF_E2E_REPORT set, end-to-end tests read the window's parts in screen coordinates
    // from stdout.
    void QueueReport();
    void Report();

    Bus& bus_;
    Settings& settings_;
    ShellController controller_;
    ToolButtonTable tools_;
    OverflowBarState overflow_;
    int bannerLeft_ = 0;
    TabBarPaint tabPaint_;
    StatusBarPaint statusPaint_;
    int statusProgress_ = 0;

    Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
    // The banner floats over the toolbar at bannerLeft_: as a child of the bar it would add to
    // the bar's minimum width and hold the window at its widest size.
    Gtk::Overlay toolBarArea_;
    OwnerDrawnBar toolBar_;
    std::unique_ptr<Banner> adTop_;
    OwnerDrawnBar tabBar_;
    Gtk::Stack panel2_;
    Gtk::Box blank_;
    OwnerDrawnBar statusBar_;
    Gtk::Window overflowWindow_{Gtk::WINDOW_POPUP};
    OwnerDrawnBar toolBar2_;
    sigc::connection overflowTimer_;
    std::unique_ptr<Gtk::Menu> menu_;

    std::map<TabKey, std::unique_ptr<Gtk::Socket>> sockets_;
    bool maximised_ = false;
    bool minimised_ = false;
    bool shown_ = false;
    bool painted_ = false;
    bool reportQueued_ = false;
    std::string lastReport_;
};

}  // namespace xyf
