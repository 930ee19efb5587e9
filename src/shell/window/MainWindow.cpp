#include "shell/window/MainWindow.h"

#include "catalogue/GameAccountAdder.h"
#include "host/BusHostChannel.h"
#include "host/BrowserControl.h"
#include "platform/ProgramLayout.h"
#include "platform/ProgramPaths.h"
#include "resources/ResourceScheme.h"
#include "resources/Resources.h"
#include "shell/window/AboutDialog.h"
#include "shell/accounts/AccountFileChooser.h"
#include "shell/accounts/AccountManagerPage.h"
#include "shell/accounts/AddAccountDialog.h"
#include "shell/window/ClosePromptDialog.h"
#include "shell/login/LoginDialog.h"
#include "shell/options/OptionsDialog.h"
#include "shell/common/ProgramIcon.h"
#include "shell/tabs/RefreshIntervalDialog.h"
#include "shell/accounts/PromptGameName.h"
#include "shell/accounts/SaveAccountPrompt.h"
#include "shell/tabs/TabHostStarter.h"
#include "shell/tabs/TabPasswordDialog.h"
#include "shell/update/UpdateWindow.h"
#include "shell/tray/WithdrawnState.h"
#include "skin/DialogKeyRule.h"
#include "skin/MessageBoxWindow.h"
#include "skin/SkinPrompter.h"
#include "skin/Skin.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/monitor.h>
#include <glibmm/main.h>
#include <pangomm/layout.h>

#include <cstdio>

namespace xyf {

// ---- creation ---------------------------------------------------------------------------------

MainWindow::MainWindow(Bus& bus, Settings& settings)
    : SkinnedWindow(false, 800, 600),
      bus_(bus),
      settings_(settings),
      controller_(bus, settings, *this, ThisProgram().dataFolder),
      tabBar_(controller_),
      statusBar_(controller_, [this] { return ShowState(); }),
      menus_(*this, controller_),
      sideBar_(controller_, *this, menus_),
      report_(*this, toolBar_, tabBar_, panel2_, statusBar_, menus_, controller_) {
    set_title("星游坊");
    SetMessageBoxOwner(this);
    SetIcon16(ProgramIconSurface(16));
    // A key going down in any of the shell's skinned windows hides the overflow bar.
    SetKeyDownHook([this] { toolBar_.CloseOverflowBar(); });

    // The shell's own browser controls reach it over the same bus as the tab hosts.
    BrowserProcess process;
    process.args = {ExecutablePath()};
    process.channelFor = [this](BrowserControl& control) {
        return std::make_unique<BusHostChannel>(bus_, control, controller_.ContainerHandle(), std::string());
    };
    SetBrowserProcess(process);

    BuildWidgets();

    tray_ = std::make_unique<TrayIcon>(menus_.HostTrayMenu());
    tray_->onClick = [this] { TrayClick(*this); };
    tray_->onRestore = [this] { ShowWithTaskbarButton(); };
    tray_->onMenu = [this](const GdkEvent* press) { menus_.ShowTrayMenu(press); };
    tray_->onChanged = [this] { report_.Queue(); };
    report_.SetTray(tray_.get());
    OnMenuButton = [this](int x, int y) { menus_.ShowMainMenu(x, y, [this] { CaptionMenuClosed(); }); };
    OnMinimiseButton = [this] { MinimiseButton(settings_.MiniToTray(), *this); };
    update_ = std::make_unique<ShellUpdate>(*this, statusBar_.Widget(), controller_, menus_, settings_.HomeSite());
    update_->onWindowChanged = [this] { report_.Queue(); };
    update_->onStateChanged = [this] { report_.Queue(); };
    report_.extraLines = [this] { return UpdateReport() + AboutReport() + SavePromptReport(); };
    controller_.startPendingInstaller = [this] { update_->ApplyAtEnd(); };
    // F11 from a tab host's page counts while no dialog waits over the window.
    controller_.windowTakesKeys = [] { return ModalWaitWindow() == nullptr; };
    // Often enough that a host is seen hung soon after its time is up.
    hangWatch_ = Glib::signal_timeout().connect(
        [this] {
            controller_.WatchHosts();
            return true;
        },
        500);
}

MainWindow::~MainWindow() {
    hangWatch_.disconnect();
    spareCheck_.disconnect();
    raiseQueued_.disconnect();
    controller_.startPendingInstaller = nullptr;
    controller_.windowTakesKeys = nullptr;
    report_.extraLines = nullptr;
    update_.reset();
    panel2_.RemoveAll();
    SetKeyDownHook({});
    SetMessageBoxOwner(nullptr);
    SetBrowserProcess({});
}

void MainWindow::BuildWidgets() {
    Gdk::Geometry min{};
    min.min_width = kMinWindowWidth;
    min.min_height = kMinWindowHeight;
    set_geometry_hints(*this, min, Gdk::HINT_MIN_SIZE);
    set_default_size(kDesignWidth, kDesignHeight);

    // The client Fixed places children at their minimum size; the bars and Panel2 fill it.
    Client().put(root_, 0, 0);
    // Panel2's size counts once root_ has its real allocation, and only when it changed: on the
    // way every relayout passes through the Fixed's minimum size, which is no resize of Panel2
    // (and would show a tab hidden with an empty protection text again).
    Client().signal_size_allocate().connect(
        [this, last = std::make_shared<std::pair<int, int>>(-1, -1)](Gtk::Allocation& a) {
            root_.size_allocate(a);
            Gtk::Widget& panel = panel2_.Widget();
            const std::pair<int, int> size{panel.get_allocated_width(), panel.get_allocated_height()};
            if (size == *last) return;
            *last = size;
            controller_.Flow().PanelResized();
        },
        true);

    root_.pack_start(toolBar_.Widget(), Gtk::PACK_SHRINK);
    panel3_.pack_start(tabBar_.Widget(), Gtk::PACK_SHRINK);
    panel3_.pack_start(panel2_.Widget(), Gtk::PACK_EXPAND_WIDGET);
    sideHolder_.add(sideBar_);
    sideHolder_.set_visible_window(true);
    sideHolder_.set_halign(Gtk::ALIGN_START);
    sideHolder_.set_valign(Gtk::ALIGN_FILL);
    sideHolder_.signal_realize().connect([this] { RaiseFloatingSideBar(); });
    paintBox1_.set_size_request(std::max(1, TheSkin()[kBtnSplit].Width()), -1);
    paintBox1_.set_no_show_all(true);
    content_.pack_start(paintBox1_, Gtk::PACK_SHRINK);
    content_.pack_start(panel3_, Gtk::PACK_EXPAND_WIDGET);
    overlay_.add(content_);
    root_.pack_start(overlay_, Gtk::PACK_EXPAND_WIDGET);
    PlaceSideBar(sideBar_.Docked());
    root_.pack_start(statusBar_.Widget(), Gtk::PACK_SHRINK);
    root_.show_all();

    toolBar_.onCommand = [this](const ToolCommand& command) { controller_.RunToolCommand(command); };
    toolBar_.onDropDown = [this](ToolMenu menu, OwnerDrawnBar& bar, int x, int y) {
        menus_.ShowToolMenu(menu, bar, x, y);
    };
    tabBar_.onTabMenu = [this] { menus_.ShowTabMenu(); };
    // The status bar's pointer moves are the window's: over the bar the window's cursor shows,
    // not the corner's resize cursor left behind.
    statusBar_.onPointerMoved = [this](GdkEventMotion* e) {
        int x = 0, y = 0;
        if (!statusBar_.Widget().translate_coordinates(*this, static_cast<int>(e->x), static_cast<int>(e->y), x, y))
            return;
        GdkEventMotion moved = *e;
        moved.x = x;
        moved.y = y;
        SkinnedWindow::on_motion_notify_event(&moved);
    };
    panel2_.onRestart = [this] { controller_.RestartTab(controller_.Protocol().ActiveIndex()); };
    panel2_.onWaitForHung = [this] { controller_.WaitForActiveTab(); };
    panel2_.onRestartHung = [this] { controller_.RestartHungTab(); };
    toolBar_.onDrawn = tabBar_.onDrawn = statusBar_.onDrawn = panel2_.onChanged = menus_.onShownOrHidden = sideBar_.onChanged = [this] {
        report_.Queue();
    };
    panel2_.onChanged = [this] {
        RaiseFloatingSideBar();  // a new socket window comes on top
        report_.Queue();
    };
    sideBar_.onPlacement = [this](bool docked) { PlaceSideBar(docked); };
    sideBar_.openTab = [this](const std::string& address) { OpenInProcessTab(address); };
    report_.SetSideBar(&sideBar_);

    LayoutBars();
}

void MainWindow::PlaceSideBar(bool docked) {
    if (Gtk::Container* parent = sideHolder_.get_parent()) parent->remove(sideHolder_);
    if (docked) {
        content_.pack_start(sideHolder_, Gtk::PACK_SHRINK);
        content_.reorder_child(sideHolder_, 0);
    } else {
        overlay_.add_overlay(sideHolder_);
    }
    paintBox1_.set_visible(!docked);
    sideHolder_.show_all();
}

void MainWindow::RaiseFloatingSideBar() {
    Glib::RefPtr<Gdk::Window> window = sideHolder_.get_window();
    if (!window || sideBar_.Docked()) return;
    window->ensure_native();
    window->raise();
}

void MainWindow::LayoutBars() {
    tabBar_.Layout();
    statusBar_.Layout();
    auto layout = create_pango_layout("");
    layout->set_font_description(TheSkin().Font());
    toolBar_.Layout([&](const std::string& text) {
        layout->set_text(text);
        int w = 0, h = 0;
        layout->get_pixel_size(w, h);
        return w;
    });
}

MainWindow::ScreenAreas MainWindow::Screen() {
    ScreenAreas areas{Gdk::Rectangle(0, 0, 1024, 768), Gdk::Rectangle(0, 0, 1024, 768)};
    auto display = Gdk::Display::get_default();
    if (!display) return areas;
    auto monitor = get_window() ? display->get_monitor_at_window(get_window()) : display->get_primary_monitor();
    if (!monitor) monitor = display->get_monitor(0);
    if (!monitor) return areas;
    monitor->get_geometry(areas.screen);
    monitor->get_workarea(areas.work);
    return areas;
}

ShellController::LoginPrompt MainWindow::LoginPrompt() {
    return [this](ProfileLogin& login, const std::string& name) {
        LoginDialog dialog(login);
        return dialog.Run(this, name);
    };
}

void MainWindow::on_show() {
    const bool first = !shown_;
    if (first) {
        shown_ = true;
        // Before the window comes on screen: the login dialog when the last profile exists, then
        // the side bar's profile and catalogue.
        startingUp_ = true;
        controller_.LogInAtStart(LoginPrompt());
        controller_.LoadSideBar();
        startingUp_ = false;
    }
    if (first) {
        // Placed before it maps, so its first frame is at the saved place and size, laid out.
        const Gdk::Rectangle work = Screen().work;
        WindowPlacement p = settings_.ReadWindowPlacement(work.get_width(), work.get_height());
        PlaceOnMonitors(*this, p);
        if (p.maximised) maximize();
    }
    SkinnedWindow::on_show();
}

bool MainWindow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    bool r = SkinnedWindow::on_draw(cr);
    if (!painted_) {
        painted_ = true;
        report_.FirstPaint();
        // The home tab once the window is on screen: Panel2 is realized for its socket, and
        // starting the browser does not hold up the first frame.
        Glib::signal_idle().connect_once([this] {
            // The res scheme before the first page of the shell's web context.
            RegisterResourceScheme(BrowserContext(), settings_.HomeSite());
            BrowserControl* home = OpenInProcessTab(settings_.HomeSite() + "?cid=1");
            update_->CheckAtStartUp(settings_.CheckUpdate());
            ShowBanner(home ? home->View() : nullptr);
            // After the home tab: the message boxes wait for answers, the tabs go on.
            Glib::signal_idle().connect_once([this] { controller_.ShowStartupProblems(); });
            KeepSpareHost();
        });
    }
    return r;
}

// A warm tab host for the next launch once the shell has nothing else to do; looked at again
// now and then, so that it goes when memory runs short and comes back when there is room.
void MainWindow::KeepSpareHost() {
    constexpr unsigned kSpareCheckSeconds = 10;
    Glib::signal_idle().connect_once([this] { controller_.ReplenishSpareHost(); }, Glib::PRIORITY_LOW);
    spareCheck_ = Glib::signal_timeout().connect_seconds([this] {
        controller_.CheckSpareHost();
        controller_.ReplenishSpareHost();
        return true;
    }, kSpareCheckSeconds);
}

void MainWindow::ShowBanner(WebKitWebView* neighbour) {
    auto banner = std::make_unique<Banner>(BrowserContext(), neighbour);
    banner->onOpenLink = [this](const std::string& address) { OpenInProcessTab(address); };
    Banner& shown = *banner;
    toolBar_.ShowBanner(std::move(banner));
    shown.Navigate(ResourceAddress(ExecutablePath(), kAdTopResource));
}

bool MainWindow::on_configure_event(GdkEventConfigure* e) {
    const bool handled = SkinnedWindow::on_configure_event(e);
    if (update_) update_->PlaceWindow();
    // The minimum size is the geometry hints'; a height taller than the screen gives up the room
    // the panels take from the work area, once: the reduced size coming back is no new request.
    if (!maximised_ && !IsFullScreen() && e->height != reducedHeight_) {
        const ScreenAreas areas = Screen();
        const ResizeDecision d = CanResize(e->width, e->height, areas.screen.get_height(), areas.work.get_height());
        if (d.accept && d.height != e->height) {
            reducedHeight_ = d.height;
            resize(d.width, d.height);
        }
    }
    return handled;
}

bool MainWindow::on_window_state_event(GdkEventWindowState* e) {
    maximised_ = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    minimised_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return SkinnedWindow::on_window_state_event(e);
}

WindowShowState MainWindow::ShowState() const {
    if (minimised_) return WindowShowState::kMinimized;
    return maximised_ || IsFullScreen() ? WindowShowState::kMaximized : WindowShowState::kNormal;
}

bool MainWindow::on_key_press_event(GdkEventKey* e) {
    // The window's key handling comes before its focus widget's: a socket holding a tab host's
    // page passes the key on to that page untouched, F11 apart.
    KeyPlace place;
    const std::optional<TabKey> host = panel2_.FocusedHost();
    place.focusInTabHostPage = host && controller_.KeysBelongToPage(*host);
    place.mainWindowActive = !ModalWaitWindow();
    const Gtk::Widget* focus = get_focus();
    place.focusInTextBox = focus && GTK_IS_ENTRY(focus->gobj());
    ShellKey key = ShellKey::kOther;
    RuleKey ruleKey = RuleKey::kOther;
    if (e->keyval == GDK_KEY_F11) {
        key = ShellKey::kF11;
        ruleKey = RuleKey::kF11;
    } else if (e->keyval == GDK_KEY_Escape) {
        key = ShellKey::kEscape;
        ruleKey = RuleKey::kEscape;
    }
    const bool toWindow = RouteKey(ruleKey, place).route == KeyRoute::kWindowActions;
    // The page's keys are its process's own: not even the overflow bar sees them.
    if (place.focusInTabHostPage && !toWindow) return Gtk::Window::on_key_press_event(e);
    toolBar_.CloseOverflowBar();
    if (toWindow && controller_.HandleKey(key)) return true;
    return SkinnedWindow::on_key_press_event(e);
}

void MainWindow::SetFullScreenFlag(bool on) {
    SetFullScreen(on);
    on ? screenCover_.Enter(*this) : screenCover_.Leave(*this);
    // How to leave it, for a moment after entering.
    if (on) fullScreenNotice_.Show();
    else fullScreenNotice_.Hide();
}

// ---- tabs -------------------------------------------------------------------------------------

BrowserControl* MainWindow::OpenInProcessTab(const std::string& address) {
    // Registration inside Create makes it the new active tab.
    return BrowserControl::Create(address, false, /*inHostList=*/false);
}

void MainWindow::ShowNavigation(bool canGoBack, bool canGoForward) {
    toolBar_.ShowNavigation(canGoBack, canGoForward);
    statusBar_.Repaint();
}

void MainWindow::Raise() {
    // Every tab host asks as it starts: many starting at once bring the window forward once,
    // from the main loop, instead of one X server round trip each inside their messages.
    if (raiseQueued_.connected()) return;
    raiseQueued_ = Glib::signal_idle().connect([this] {
        RaiseNow();
        return false;
    });
}

void MainWindow::RaiseNow() {
    // During the start-up login only the dialog comes forward; the window shows after it.
    if (startingUp_) {
        if (SkinnedWindow* waiting = ModalWaitWindow()) waiting->present();
        return;
    }
    ShowWithTaskbarButton();
    if (update_) update_->KeepWindowAbove();
    // A dialog the shell waits on stays in front of it.
    if (SkinnedWindow* waiting = ModalWaitWindow(); waiting && waiting != this) waiting->present();
}

bool MainWindow::StartTabHost(const std::vector<std::string>& argv) {
    return TabHostStarter::Start(argv);
}

std::optional<std::string> MainWindow::AskPassword() {
    TabPasswordDialog dialog;
    return dialog.Run(this);
}

std::optional<std::string> MainWindow::AskRefreshInterval(const std::string& proposed) {
    RefreshIntervalDialog dialog(proposed);
    return dialog.Run(this);
}

// ---- close and end ----------------------------------------------------------------------------

void MainWindow::Close() {
    if (ModalWaitWindow()) return;
    if (controller_.CloseRequested()) Shutdown();
}

void MainWindow::Shutdown() {
    if (!controller_.End()) return;
    hide();
    if (onEnded) onEnded();
}

void MainWindow::Exit() {
    // As when the session ends: every modal wait ends as Cancel, the main loop stops, and the
    // destruction runs once the stack has unwound.
    SetTerminating(true);
    if (onEnded) onEnded();
    else Shutdown();
}

void MainWindow::RemoveTrayIcon() {
    report_.SetTray(nullptr);
    tray_.reset();
}

// ---- the tray ---------------------------------------------------------------------------------

void MainWindow::HideWithoutTaskbarButton() {
    // Window managers place a window mapped again as a new one: it comes back where it was.
    if (!maximised_) placementBeforeTray_ = CurrentPlacement();
    hide();
    set_skip_taskbar_hint(true);
    // GDK writes the state of a hidden window only when it maps it again; a withdrawn window's
    // client may write it itself, so pagers (and tests) see it now.
    if (Glib::RefPtr<Gdk::Window> window = get_window()) MarkSkipTaskbarWhileHidden(window->gobj());
    report_.Queue();
}

void MainWindow::ShowWithTaskbarButton() {
    // Cleared while hidden: GDK writes the window's state afresh when it maps it.
    set_skip_taskbar_hint(false);
    deiconify();
    if (!get_visible() && placementBeforeTray_) PlaceOnMonitors(*this, *placementBeforeTray_);
    placementBeforeTray_.reset();
    show();
    present();
    report_.Queue();
}

// ---- about ------------------------------------------------------------------------------------

void MainWindow::ShowAbout() {
    AboutDialog dialog(settings_.HomeSite());
    dialog.onOpenLink = [this](const std::string& address) { OpenInProcessTab(address); };
    about_ = &dialog;
    report_.Queue();
    dialog.Run(this);
    about_ = nullptr;
    report_.Queue();
}

// ---- options ----------------------------------------------------------------------------------

std::optional<FilledOptions> MainWindow::ShowOptions(OptionsPage startPage, const AutostartEntry& autostart) {
    OptionsDialog dialog(settings_, autostart);
    dialog.onCheckNow = [this] { update_->CheckOnDemand(); };
    // The account manager: the profile's saved accounts, loaded when the account page is first shown.
    SkinPrompter prompter;
    AccountManagerPage accounts(controller_.Profile(), prompter, [this](Gtk::Window* owner) {
        AddAccountDialog add(controller_.TheCatalogue());
        std::optional<AccountManagerPage::NewAccount> picked;
        if (std::optional<AddAccountDialog::Account> a = add.Run(owner))
            picked = AccountManagerPage::NewAccount{a->location, a->user, a->caption, a->password,
                                                    CatalogueSite(controller_.TheCatalogue(), a->location)};
        return picked;
    });
    dialog.SetAccountManager(accounts);
    dialog.onAccountPageFilled = [&accounts] { accounts.Load(); };
    return dialog.Run(this, startPage);
}

ClosePromptAnswer MainWindow::ShowClosePrompt(long checkedAction) {
    ClosePromptDialog prompt(checkedAction);
    return prompt.Run(this);
}

std::optional<std::string> MainWindow::ChooseAccountFileToSave() { return xyf::ChooseAccountFileToSave(this); }
std::optional<std::string> MainWindow::ChooseAccountFileToOpen() { return xyf::ChooseAccountFileToOpen(this); }

WindowPlacement MainWindow::CurrentPlacement() const {
    WindowPlacement p;
    int x = 0, y = 0, w = 0, h = 0;
    const_cast<MainWindow*>(this)->get_position(x, y);
    const_cast<MainWindow*>(this)->get_size(w, h);
    p.left = x;
    p.top = y;
    p.width = w;
    p.height = h;
    p.maximised = maximised_;
    return p;
}

std::string MainWindow::AboutReport() const {
    return about_ ? "about " + about_->versionText.get_text().raw() + "\n" : std::string();
}

std::string MainWindow::UpdateReport() const {
    std::string text = "update state " + std::to_string(static_cast<int>(update_->Flow().State())) + "\n";
    if (UpdateWindow* w = update_->Window(); w && w->get_mapped() && w->get_window()) {
        int x = 0, y = 0;
        w->get_window()->get_origin(x, y);
        text += "updatewindow " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(w->get_allocated_width()) + " " + std::to_string(w->get_allocated_height()) +
                " progress " + std::to_string(w->Progress()) + "\n";
    }
    return text;
}

// ---- prompts ----------------------------------------------------------------------------------

SavePromptAnswer MainWindow::ShowSavePrompt(const std::string& pageTitle, const std::string& location) {
    SaveAccountPrompt prompt(pageTitle, PromptGameName(controller_.TheCatalogue(), location));
    savePrompt_ = &prompt;
    report_.Queue();
    SavePromptAnswer answer = prompt.Run(this);
    savePrompt_ = nullptr;
    report_.Queue();
    return answer;
}

std::string MainWindow::SavePromptReport() const {
    return savePrompt_ ? "saveprompt " + savePrompt_->gameName.get_text().raw() + "\n" : std::string();
}

void MainWindow::RunSoon(std::function<void()> step) {
    // Not after the window: the step belongs to its controller.
    Glib::signal_idle().connect_once(sigc::track_obj(std::move(step), *this));
}

void MainWindow::RunLater(std::chrono::milliseconds delay, std::function<void()> step) {
    Glib::signal_timeout().connect_once(sigc::track_obj(std::move(step), *this), static_cast<unsigned>(delay.count()));
}

int MainWindow::ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) {
    return SkinPrompter().ShowMessageBox(text, caption, buttons);
}

}  // namespace xyf
