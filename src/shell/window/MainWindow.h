#pragma once
#include "platform/Bus.h"
#include "settings/Settings.h"
#include "shell/tabs/HostPanel.h"
#include "shell/controller/ShellController.h"
#include "shell/menus/ShellMenus.h"
#include "shell/update/ShellUpdate.h"
#include "shell/controller/ShellView.h"
#include "shell/sidebar/SideBar.h"
#include "shell/bars/FullScreenNotice.h"
#include "shell/bars/StatusBarView.h"
#include "shell/bars/TabBarView.h"
#include "shell/bars/ToolBarView.h"
#include "shell/tray/TrayFlow.h"
#include "shell/tray/TrayIcon.h"
#include "shell/window/WindowPlacing.h"
#include "shell/window/WindowReport.h"
#include "skin/SkinnedWindow.h"

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace xyf {

class BrowserControl;
class AboutDialog;
class SaveAccountPrompt;

// The shell's main window: toolbar, tab bar, Panel2 with one socket per tab, status bar; the
// tab hosts registering on the bus become its tabs. It assembles the bar views around the
// controller and answers the controller's requests.
class MainWindow : public SkinnedWindow, private ShellView, private TrayWindow {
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

    ProfileStore& Profile() { return controller_.Profile(); }
    // "登录帐号": the login dialog; its profile, or the default one, becomes the shell's and the
    // side bar shows its lists. Tabs stay as they are.
    void SwitchProfile() override { controller_.SwitchProfile(LoginPrompt()); }
    // The update: "检查新版本" calls CheckOnDemand and is offered while IsIdle.
    void CheckForUpdate() override { update_->CheckOnDemand(); }
    bool UpdateIdle() const override { return update_ && update_->IsIdle(); }
    // A start-up failure the user is told about once the window is on screen.
    void ReportStartupProblem(std::string text) { controller_.ReportStartupProblem(std::move(text)); }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    bool on_key_press_event(GdkEventKey* e) override;
    bool on_window_state_event(GdkEventWindowState* e) override;
    bool on_configure_event(GdkEventConfigure* e) override;
    void on_show() override;

private:
    // ShellView
    void SyncHosts(const std::vector<ShellTab>& tabs) override { panel2_.Sync(tabs); }
    void ShowHost(TabKey host) override { panel2_.Show(host); }
    void HideHost(TabKey host) override { panel2_.Hide(host); }
    void ShowEnded(TabKey host) override { panel2_.ShowEnded(host); }
    void ShowHung(TabKey host) override { panel2_.ShowHung(host); }
    bool StartTabHost(const std::vector<std::string>& argv) override;
    void OpenTab(const std::string& address) override { OpenInProcessTab(address); }
    std::optional<std::string> AskPassword() override;
    std::optional<std::string> AskRefreshInterval(const std::string& proposed) override;
    void ShowNavigation(bool canGoBack, bool canGoForward) override;
    void RepaintTabBar() override { tabBar_.Repaint(); }
    void RepaintStatusBar() override { statusBar_.Repaint(); }
    void Raise() override;
    void RunSoon(std::function<void()> step) override;
    void RunLater(std::chrono::milliseconds delay, std::function<void()> step) override;
    void HideToTray() override { GoToTray(*this); }
    ClosePromptAnswer ShowClosePrompt(long checkedAction) override;
    std::optional<std::string> ChooseAccountFileToSave() override;
    std::optional<std::string> ChooseAccountFileToOpen() override;
    WindowPlacement CurrentPlacement() const override;
    bool IsMinimized() const override { return minimised_; }
    SavePromptAnswer ShowSavePrompt(const std::string& pageTitle, const std::string& location) override;
    // The shell's one message box.
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override;
    void ToggleShown() override { xyf::ToggleShown(*this); }
    void ShowAbout() override;
    std::optional<FilledOptions> ShowOptions(OptionsPage startPage, const AutostartEntry& autostart) override;
    void Exit() override;
    void RemoveTrayIcon() override;

    // TrayWindow
    bool TrayIconShown() const override { return tray_ && tray_->Embedded(); }
    bool Shown() const override { return get_visible() && !minimised_; }
    bool Active() const override { return is_active(); }
    void HideWithoutTaskbarButton() override;
    void Minimize() override { iconify(); }
    void ShowWithTaskbarButton() override;

    // FullScreenWindow
    bool IsMaximized() const override { return maximised_; }
    void Maximize() override { maximize(); }
    void SetToolBarVisible(bool visible) override { toolBar_.SetVisible(visible); }
    bool IsSideBarExpanded() const override { return sideBar_.Expanded(); }
    void SetSideBarExpanded(bool expanded) override { sideBar_.SetExpanded(expanded); }
    bool IsStatusBarVisible() const override { return statusBar_.Visible(); }
    void SetStatusBarVisible(bool visible) override { statusBar_.SetVisible(visible); }
    void SetFullScreenFlag(bool on) override;
    void NudgeLayout() override { queue_resize(); }

    void BuildWidgets();
    // The login dialog, as the controller shows it.
    ShellController::LoginPrompt LoginPrompt();
    // The update's lines of the window report.
    std::string UpdateReport() const;
    // The version the open about dialog shows.
    std::string AboutReport() const;
    // The game the open save prompt names.
    std::string SavePromptReport() const;
    // Docked in the layout, or floating over the content area in a native window of its own,
    // stacked above the tab sockets' windows (which would cover anything drawn in the main one).
    void PlaceSideBar(bool docked);
    void RaiseFloatingSideBar();
    void RaiseNow();
    void LayoutBars();
    // ADTop at first show: the banner page compiled into the executable, in the web process of
    // the page `neighbour` (one web process fewer for the shell).
    void ShowBanner(WebKitWebView* neighbour);
    void KeepSpareHost();
    WindowShowState ShowState() const;
    // The window's monitor: its whole area and its work area.
    struct ScreenAreas {
        Gdk::Rectangle screen;
        Gdk::Rectangle work;
    };
    ScreenAreas Screen();


    Bus& bus_;
    Settings& settings_;
    ShellController controller_;

    Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
    // Between the toolbar and the status bar: the side bar (docked), the strip that stands in for
    // it while it floats, then the tab bar over Panel2. A floating side bar lies in the overlay.
    Gtk::Overlay overlay_;
    Gtk::Box content_{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::EventBox sideHolder_;
    Gtk::DrawingArea paintBox1_;
    Gtk::Box panel3_{Gtk::ORIENTATION_VERTICAL};
    ToolBarView toolBar_;
    TabBarView tabBar_;
    HostPanel panel2_;
    StatusBarView statusBar_;
    FullScreenNotice fullScreenNotice_{*this};
    ShellMenus menus_;
    SideBar sideBar_;
    WindowReport report_;
    std::unique_ptr<TrayIcon> tray_;
    const AboutDialog* about_ = nullptr;
    const SaveAccountPrompt* savePrompt_ = nullptr;
    std::unique_ptr<ShellUpdate> update_;
    sigc::connection hangWatch_;
    sigc::connection spareCheck_;
    sigc::connection raiseQueued_;

    bool maximised_ = false;
    bool minimised_ = false;
    ScreenCover screenCover_;
    // Where the window was when it went to the tray (not kept while maximised).
    std::optional<WindowPlacement> placementBeforeTray_;
    bool shown_ = false;
    // The first show's login and side bar are under way: the window is not on screen yet.
    bool startingUp_ = false;
    bool painted_ = false;
    // The height the last too-tall size was reduced to.
    int reducedHeight_ = -1;
};

}  // namespace xyf
