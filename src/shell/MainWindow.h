#pragma once
#include "catalogue/Catalogue.h"
#include "profiles/GameListsView.h"
#include "profiles/GameLists.h"
#include "platform/Bus.h"
#include "profiles/ProfileStore.h"
#include "settings/Settings.h"
#include "shell/Banner.h"
#include "shell/CloseFlow.h"
#include "shell/FullScreenState.h"
#include "shell/ProtocolTabs.h"
#include "shell/SaveAccountFlow.h"
#include "shell/StatusBarLayout.h"
#include "shell/ShellProtocol.h"
#include "shell/TabFlow.h"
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

class MainWindow;
class BrowserControl;

// The main window's answers to the save flow: its prompt and message box.
class MainSaveUi : public SaveAccountUi {
public:
    explicit MainSaveUi(MainWindow& main) : main_(main) {}
    SavePromptAnswer ShowSavePrompt(const std::string& pageTitle) override;
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override;

private:
    MainWindow& main_;
};

// The recently played list changes reach the side bar once it exists; until then nothing
// shows the lists, so there is nothing to update.
class NoGameListsTree : public GameListsView {
public:
    void OnMyGameAdded(pugi::xml_node) override {}
    void OnRecentListChanged() override {}
    void OnListEntryRemoved(pugi::xml_node) override {}
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override;
};

// The shell's main window: toolbar, tab bar, Panel2 with one socket per tab, status bar; the
// tab hosts registering on the bus become its tabs.
class MainWindow : public SkinnedWindow,
                 private ProtocolTabWindow,
                 private FullScreenWindow,
                 private CloseRequestWindow,
                 private DestroySteps {
public:
    MainWindow(Bus& bus, Settings& settings);
    ~MainWindow() override;

    // The window tab hosts are started with (their container).
    WindowHandle ContainerHandle() const { return panel2Handle_; }
    ShellProtocol& Protocol() { return shell_; }
    TabFlow& Flow() { return flow_; }

    // Opens an in-process tab on an address; its browser control.
    BrowserControl* OpenInProcessTab(const std::string& address);
    // The close request, as the close button and the window manager's close make it.
    void Close() override;
    // The shell ends: the destruction steps run, then `onEnded`.
    void Shutdown();
    std::function<void()> onEnded;

    // "保存当前帐号".
    void SaveCurrentAccountCommand();
    void ToggleFullScreen() { fullScreen_.Toggle(*this); }
    bool IsFullScreen() const { return fullScreen_.On(); }
    void OpenOverflowBar();

    ProfileStore& Profile() { return profile_; }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    bool on_key_press_event(GdkEventKey* e) override;
    void on_show() override;

private:
    friend class MainSaveUi;

    // TabWindow
    void SetActiveIndex(int index) override;
    std::optional<std::string> AskPassword() override;
    std::optional<std::string> AskRefreshInterval(const std::string& proposed) override;
    void ShowTabState(int index) override;
    void FreezeDrawing(bool frozen) override { frozen_ = frozen; }
    void HideHost(int index) override;
    void PlaceHost(int index, bool show) override;
    void OpenHomeTab() override;
    void RepaintTabBar() override { tabBar_.Repaint(); }
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override;

    // FullScreenWindow
    bool IsMaximized() const override { return maximised_; }
    void Maximize() override { maximize(); }
    void SetToolBarVisible(bool visible) override { toolBar_.set_visible(visible); }
    bool IsSideBarExpanded() const override { return false; }
    void SetSideBarExpanded(bool) override {}
    bool IsStatusBarVisible() const override { return statusBar_.get_visible(); }
    void SetStatusBarVisible(bool visible) override { statusBar_.set_visible(visible); }
    void SetFullScreenFlag(bool on) override;
    void NudgeLayout() override { queue_resize(); }

    // CloseRequestWindow
    void HideToTray() override { hide(); }
    ClosePromptAnswer ShowClosePrompt(long checkedAction) override;
    void ClearAccounts() override;
    void ExportAccounts() override;

    // DestroySteps
    void RemoveTrayIcon() override {}
    void CloseAllTabs() override;
    WindowPlacement CurrentPlacement() const override;
    bool IsMinimized() const override { return minimised_; }
    void StartPendingInstaller() override {}

    bool on_window_state_event(GdkEventWindowState* e) override;

    void BuildWidgets();
    void LayoutBars();
    // ADTop at first show: the banner page compiled into the executable, in the web process of
    // the page `neighbour` (one web process fewer for the shell).
    void ShowBanner(WebKitWebView* neighbour);
    void TabsChanged();
    void SyncSockets();
    Gtk::Socket* SocketOf(int index);
    void ActiveStateChanged(int index, std::uint32_t msg);
    void CapturedAccount(const xyf::CapturedAccount& account);

    void DrawToolBar(OwnerDrawnBar& bar, const Cairo::RefPtr<Cairo::Context>& cr, ToolBarId id);
    void DrawTabBar(const Cairo::RefPtr<Cairo::Context>& cr);
    void DrawStatusBar(const Cairo::RefPtr<Cairo::Context>& cr);
    void ToolBarMouseDown(OwnerDrawnBar& bar, ToolBarId id);
    void ToolBarMouseUp(OwnerDrawnBar& bar, ToolBarId id);
    void PopupAt(Gtk::Menu& menu, OwnerDrawnBar& bar, int x, int y);
    void ShowTabMenu();
    void ShowRefreshMenu(OwnerDrawnBar& bar, int x, int y);
    void ShowAccountMenu(OwnerDrawnBar& bar, int x, int y);
    RegistrationLookup Lookup(const std::string& location, const std::string& user);
    // With XYF_E2E_REPORT set, end-to-end tests read the window's parts in screen coordinates
    // from stdout.
    void QueueReport();
    void Report();

    Bus& bus_;
    Settings& settings_;
    WindowHandle mainHandle_, panelHandle_, panel2Handle_, statusHandle_;
    ShellProtocol shell_;
    TabFlow flow_;
    FullScreenState fullScreen_;
    ToolButtonTable tools_;
    OverflowBarState overflow_;
    int bannerLeft_ = 0;
    TabBarPaint tabPaint_;
    StatusBarPaint statusPaint_;
    int statusProgress_ = 0;
    std::string statusText_;

    ProfileStore profile_;
    Catalogue catalogue_;
    NoGameListsTree tree_;
    GameLists lists_;
    ProfileAccountStore accounts_;
    MainSaveUi saveUi_;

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
    std::size_t knownTabs_ = 0;
    int lastActive_ = -1;
    bool frozen_ = false;
    bool maximised_ = false;
    bool minimised_ = false;
    bool shown_ = false;
    bool painted_ = false;
    bool ended_ = false;
    bool reportQueued_ = false;
    std::string lastReport_;
};

}  // namespace xyf
