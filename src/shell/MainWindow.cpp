/*
 * Assembles the shell's main window and joins the controller to the widgets: commands from the
 * bars go to controller_, which reaches dialogs, navigation state and placement through the
 * ShellView methods. The first show applies the saved placement, and the first draw queues the
 * home tab and then the banner. Closing asks the controller first; the window hides and onEnded
 * fires only once the controller has ended. If the environment asks for it, changes in the layout
 * are also written to stdout as text.
 */
#include "shell/MainWindow.h"

#include "host/BusHostChannel.h"
#include "host/BrowserControl.h"
#include "platform/ProgramPaths.h"
#include "resources/ResourceScheme.h"
#include "resources/Resources.h"
#include "shell/AccountFileChooser.h"
#include "shell/ClosePromptDialog.h"
#include "shell/RefreshIntervalDialog.h"
#include "shell/SaveAccountPrompt.h"
#include "shell/TabPasswordDialog.h"
#include "skin/MessageBoxWindow.h"
#include "skin/SkinPrompter.h"
#include "skin/Skin.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/monitor.h>
#include <glibmm/main.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menuitem.h>
#include <pangomm/layout.h>

#include <cstdlib>
#include <cstdio>

namespace xyf {

namespace {

// The items of an open menu and of its open submenus, in screen coordinates: caption, check
// state (-1 for a plain item) and rectangle.
std::string MenuReport(Gtk::Menu& menu) {
    std::string text;
    if (!menu.get_mapped()) return text;
    for (Gtk::Widget* w : menu.get_children()) {
        auto* item = dynamic_cast<Gtk::MenuItem*>(w);
        Gtk::Widget* top = item ? item->get_toplevel() : nullptr;
        // An item without a realized top-level window has no screen position to report.
        if (!top || !top->get_window()) continue;
        int ox = 0, oy = 0, tx = 0, ty = 0;
        // The popup's screen origin plus the item's offset inside it gives the screen position: a
        // menu at 100, 50 with an item at 0, 24 reports 100 74.
        top->get_window()->get_origin(ox, oy);
        item->translate_coordinates(*top, 0, 0, tx, ty);
        auto* check = dynamic_cast<Gtk::CheckMenuItem*>(item);
        text += "menu " + item->get_label() + " " + std::to_string(check ? int(check->get_active()) : -1) + " " +
                std::to_string(ox + tx) + " " + std::to_string(oy + ty) + " " +
                std::to_string(item->get_allocated_width()) + " " + std::to_string(item->get_allocated_height()) +
                "\n";
        // A submenu that is not open adds nothing, because the recursive call returns empty text
        // for an unmapped menu.
        if (Gtk::Menu* sub = item->get_submenu()) text += MenuReport(*sub);
    }
    return text;
}

}  // namespace

// ---- creation ---------------------------------------------------------------------------------

MainWindow::MainWindow(Bus& bus, Settings& settings)
    : SkinnedWindow(false, 800, 600),
      bus_(bus),
      settings_(settings),
      controller_(bus, settings, *this, ProgramFolder()),
      tabBar_(controller_),
      statusBar_(controller_, [this] { return ShowState(); }),
      menus_(*this, controller_) {
    set_title("星游坊");
    SetMessageBoxOwner(this);

    // The shell's own browser controls reach it over the same bus as the tab hosts.
    BrowserProcess process;
    process.args = {ExecutablePath()};
    // The lambda captures this window, so the process description must not outlive it; the
    // destructor puts an empty one in its place.
    process.channelFor = [this](BrowserControl& control) {
        return std::make_unique<BusHostChannel>(bus_, control, controller_.ContainerHandle(), std::string());
    };
    SetBrowserProcess(process);

    BuildWidgets();
}

// Both registrations made in the constructor point at this window and are withdrawn here, before
// the members they use are destroyed.
MainWindow::~MainWindow() {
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
            // This runs after the Fixed has placed root_ at its minimum size, so the full-area
            // allocation is the one that stands.
            root_.size_allocate(a);
            Gtk::Widget& panel = panel2_.Widget();
            const std::pair<int, int> size{panel.get_allocated_width(), panel.get_allocated_height()};
            // The starting value of -1 by -1 matches no real allocation, so the first one counts
            // as a change. The pair sits behind a shared pointer because the lambda's own captures
            // are const.
            if (size == *last) return;
            *last = size;
            controller_.Flow().PanelResized();
        },
        true);

    root_.pack_start(toolBar_.Widget(), Gtk::PACK_SHRINK);
    root_.pack_start(tabBar_.Widget(), Gtk::PACK_SHRINK);
    // Panel2 is the one child that expands, so all spare height goes to it and the bars keep the
    // height they ask for.
    root_.pack_start(panel2_.Widget(), Gtk::PACK_EXPAND_WIDGET);
    root_.pack_start(statusBar_.Widget(), Gtk::PACK_SHRINK);
    root_.show_all();

    toolBar_.onCommand = [this](const ToolCommand& command) { controller_.RunToolCommand(command); };
    toolBar_.onDropDown = [this](ToolMenu menu, OwnerDrawnBar& bar, int x, int y) {
        menus_.ShowToolMenu(menu, bar, x, y);
    };
    tabBar_.onTabMenu = [this] { menus_.ShowTabMenu(); };
    // Redraws, host switches and menus share one handler; QueueReport folds a burst of them into a
    // single report.
    toolBar_.onDrawn = tabBar_.onDrawn = statusBar_.onDrawn = panel2_.onChanged = menus_.onShownOrHidden = [this] {
        QueueReport();
    };

    LayoutBars();
}

void MainWindow::LayoutBars() {
    tabBar_.Layout();
    statusBar_.Layout();
    // One Pango layout with the skin's font serves every measurement, so the toolbar gets text
    // widths in the pixels of the font set here.
    auto layout = create_pango_layout("");
    layout->set_font_description(TheSkin().Font());
    toolBar_.Layout([&](const std::string& text) {
        layout->set_text(text);
        int w = 0, h = 0;
        layout->get_pixel_size(w, h);
        return w;
    });
}

void MainWindow::on_show() {
    SkinnedWindow::on_show();
    // HideToTray hides the window, and presenting it shows it again; the saved placement must not
    // move it a second time.
    if (shown_) return;
    shown_ = true;
    // Placement: the work area of the window's monitor.
    auto display = Gdk::Display::get_default();
    // This size is used when no display or monitor answers; the centring defaults still need a
    // work area.
    Gdk::Rectangle work(0, 0, 1024, 768);
    if (display) {
        auto monitor = get_window() ? display->get_monitor_at_window(get_window()) : display->get_primary_monitor();
        if (!monitor) monitor = display->get_monitor(0);
        if (monitor) monitor->get_workarea(work);
    }
    WindowPlacement p = settings_.ReadWindowPlacement(work.get_width(), work.get_height());
    move(static_cast<int>(p.left), static_cast<int>(p.top));
    resize(static_cast<int>(p.width), static_cast<int>(p.height));
    // Position and size are set before maximising, so that the window manager has a normal
    // placement to go back to.
    if (p.maximised) maximize();
}

bool MainWindow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    bool r = SkinnedWindow::on_draw(cr);
    // The start-up work belongs to the first draw alone; later draws must not open another home
    // tab.
    if (!painted_) {
        painted_ = true;
        if (std::getenv("XYF_E2E_REPORT")) {
            std::fputs("painted\n", stdout);
            // Output to a pipe is buffered in blocks, so without the flush a waiting reader would
            // not see the line yet.
            std::fflush(stdout);
        }
        // The home tab once the window is on screen: Panel2 is realized for its socket, and
        // starting the browser does not hold up the first frame.
        Glib::signal_idle().connect_once([this] {
            // The res scheme before the first page of the shell's web context.
            RegisterResourceScheme(BrowserContext(), settings_.HomeSite());
            // The home tab has to exist before the banner, which takes its view as neighbour; if
            // no control came back, the banner gets null.
            BrowserControl* home = OpenInProcessTab(settings_.HomeSite() + "?cid=1");
            ShowBanner(home ? home->View() : nullptr);
        });
    }
    return r;
}

void MainWindow::ShowBanner(WebKitWebView* neighbour) {
    auto banner = std::make_unique<Banner>(BrowserContext(), neighbour);
    banner->onOpenLink = [this](const std::string& address) { OpenInProcessTab(address); };
    // The reference is taken before the move, since the unique_ptr is empty afterwards. The
    // toolbar then owns the banner, and its page is loaded only once it is in place.
    Banner& shown = *banner;
    toolBar_.ShowBanner(std::move(banner));
    shown.Navigate(ResourceAddress(ExecutablePath(), kAdTopResource));
}

bool MainWindow::on_window_state_event(GdkEventWindowState* e) {
    // Both flags are taken from the complete new state, not from the bits that changed, so each
    // event leaves them correct. ShowState and CurrentPlacement rely on them.
    maximised_ = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    minimised_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return SkinnedWindow::on_window_state_event(e);
}

WindowShowState MainWindow::ShowState() const {
    // A window can be maximised and minimised at once, so minimised is tested first. Full screen
    // counts as maximised.
    if (minimised_) return WindowShowState::kMinimized;
    return maximised_ || IsFullScreen() ? WindowShowState::kMaximized : WindowShowState::kNormal;
}

bool MainWindow::on_key_press_event(GdkEventKey* e) {
    // Any key press that arrives here closes the overflow bar, even one the controller then
    // handles and even while a modal window waits.
    toolBar_.CloseOverflowBar();
    ShellKey key = ShellKey::kOther;
    if (e->keyval == GDK_KEY_F11) key = ShellKey::kF11;
    if (e->keyval == GDK_KEY_Escape) key = ShellKey::kEscape;
    // Other keys are passed on too, as kOther. While a modal window waits the controller sees none
    // of them, so F11 and Escape cannot change the shell behind it; a key it does not take goes on
    // to the base class.
    if (!ModalWaitWindow() && controller_.HandleKey(key)) return true;
    return SkinnedWindow::on_key_press_event(e);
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

std::optional<std::string> MainWindow::AskPassword() {
    TabPasswordDialog dialog;
    return dialog.Run(this);
}

std::optional<std::string> MainWindow::AskRefreshInterval(const std::string& proposed) {
    RefreshIntervalDialog dialog(proposed);
    return dialog.Run(this);
}

// ---- report -----------------------------------------------------------------------------------

void MainWindow::QueueReport() {
    // The variable is looked up once per process, so setting it later has no effect.
    static const bool wanted = std::getenv("XYF_E2E_REPORT") != nullptr;
    if (!wanted || reportQueued_) return;
    // Further requests before the idle callback runs are dropped: ten redraws in a row give one
    // report, of the final state.
    reportQueued_ = true;
    Glib::signal_idle().connect_once([this] {
        // The flag is cleared before Report, so a change made while reporting can queue the next
        // one.
        reportQueued_ = false;
        Report();
    });
}

void MainWindow::Report() {
    // Without a mapped window there are no screen coordinates, so nothing is written and
    // lastReport_ stays as it was.
    if (!get_window() || !get_mapped()) return;
    int ox = 0, oy = 0;
    get_window()->get_origin(ox, oy);
    std::string text = "window " + std::to_string(ox) + " " + std::to_string(oy) + " " +
                       std::to_string(get_allocated_width()) + " " + std::to_string(get_allocated_height()) + "\n";
    // Translates a point of a widget to its top-level window and adds that window's screen origin.
    // With the origin at 100, 40 and the bar at 0, 30, a button at 5, 4 reports 105 74.
    auto rect = [&](Gtk::Widget& w, int x, int y, int width, int height, int baseX, int baseY) {
        int tx = 0, ty = 0;
        w.translate_coordinates(*w.get_toplevel(), x, y, tx, ty);
        return std::to_string(baseX + tx) + " " + std::to_string(baseY + ty) + " " + std::to_string(width) + " " +
               std::to_string(height);
    };
    const ToolButtonTable& tools_ = toolBar_.Buttons();
    OwnerDrawnBar& mainBar = toolBar_.MainBar();
    Gtk::Window& overflowWindow_ = toolBar_.OverflowWindow();
    Banner* banner = toolBar_.TheBanner();
    if (mainBar.get_mapped())
        for (int i = 0; i < kToolButtonCount; ++i)
            if (tools_[i].OnMainBar && tools_[i].Kind > 0)
                text += "button main " + std::to_string(i) + " " +
                        rect(mainBar, tools_[i].Left, tools_[i].Top, tools_[i].Width, tools_[i].Height, ox, oy) + "\n";
    if (banner && banner->Widget().get_mapped())
        text += "banner " + rect(banner->Widget(), 0, 0, Banner::kWidth, Banner::kHeight, ox, oy) + "\n";
    // The overflow bar sits in a top-level window of its own, so its buttons are offset by that
    // window's origin, not by ox and oy.
    if (overflowWindow_.get_mapped() && overflowWindow_.get_window()) {
        int px = 0, py = 0;
        overflowWindow_.get_window()->get_origin(px, py);
        for (int i = 0; i < kToolButtonCount - 1; ++i)
            if (!tools_[i].OnMainBar && tools_[i].Kind > 0)
                text += "button overflow " + std::to_string(i) + " " +
                        rect(toolBar_.OverflowBar(), tools_[i].Left, tools_[i].Top, tools_[i].Width, tools_[i].Height, px, py) +
                        "\n";
    }
    Gtk::Widget& panel = panel2_.Widget();
    if (panel.get_mapped())
        text += "panel " + rect(panel, 0, 0, panel.get_allocated_width(), panel.get_allocated_height(), ox, oy) + "\n";
    // The tab whose host window Panel2 shows; -1 for none.
    int shown = -1;
    // The number reported is the position in the protocol's tab list, the same list that the
    // active index at the end refers to.
    for (int i = 0; i < static_cast<int>(controller_.Protocol().Tabs().size()); ++i) {
        if (panel2_.Shows(TabKeyOf(controller_.Protocol().Tabs()[i].host))) shown = i;
    }
    text += "shown " + std::to_string(shown) + "\n";
    OwnerDrawnBar& statusBar = statusBar_.Bar();
    if (statusBar.get_mapped()) {
        // As last drawn.
        const int W = statusBar.get_allocated_width(), H = statusBar.get_allocated_height();
        const StatusBarPaint& p = statusBar_.LastPaint();
        text += "statusbar progress " + std::to_string(statusBar_.LastProgress()) + " " +
                rect(statusBar, 0, 0, W, H, ox, oy) + "\n";
        if (p.track) {
            // The track runs from the left edge of the left cap to the right edge of the right
            // cap: with edges at 10 and 206 it is 196 wide.
            const PixelRect &l = p.track->leftCap.dest, &r = p.track->rightCap.dest, &f = p.track->fill.dest;
            text += "track " + rect(statusBar, l.left, l.top, r.right - l.left, l.Height(), ox, oy) + "\n";
            text += "fill " + rect(statusBar, f.left, f.top, f.Width(), f.Height(), ox, oy) + "\n";
        }
        text += "statustext " + controller_.StatusText() + "\n";
    }
    if (Gtk::Menu* menu = menus_.LastMenu()) text += MenuReport(*menu);
    const TabBarPaint& tabPaint = tabBar_.LastPaint();
    for (const TabPaint& t : tabPaint.tabs)
        text += "tab " + std::to_string(t.index) + " " +
                rect(tabBar_.Bar(), t.bounds.left, t.bounds.top, t.bounds.Width(), t.bounds.Height(), ox, oy) + "\n";
    for (int b = 0; b < 4; ++b) {
        // The rectangle comes from the flow's current layout, but the button is listed only if the
        // last paint drew the buttons as well.
        const TabBarButton& button = controller_.Flow().Bar().buttons[b];
        if (button.visible && tabPaint.drawButtons)
            text += "tabbutton " + std::to_string(b) + " " +
                    rect(tabBar_.Bar(), button.left, button.top, button.width, button.height, ox, oy) + "\n";
    }
    text += "tabs " + std::to_string(controller_.Protocol().Tabs().size()) + " active " + std::to_string(controller_.Protocol().ActiveIndex()) + " fullscreen " +
            std::to_string(IsFullScreen() ? 1 : 0) + "\n";
    // An unchanged layout is not written again. Each block that is written closes with an "end"
    // line, which tells a reader that it is complete.
    if (text == lastReport_) return;
    lastReport_ = text;
    std::fputs((text + "end\n").c_str(), stdout);
    std::fflush(stdout);
}

// ---- close and end ----------------------------------------------------------------------------

void MainWindow::Close() {
    // A close request is dropped while a modal window waits, so the shell cannot end underneath a
    // dialog whose Run has yet to return.
    if (ModalWaitWindow()) return;
    // A false answer from the controller leaves the window as the controller left it, for example
    // hidden to the tray.
    if (controller_.CloseRequested()) Shutdown();
}

void MainWindow::Shutdown() {
    // If the controller does not end, the window stays and onEnded is not called. Otherwise hiding
    // comes first, so the window is off screen when the callback runs.
    if (!controller_.End()) return;
    hide();
    if (onEnded) onEnded();
}

ClosePromptAnswer MainWindow::ShowClosePrompt(long checkedAction) {
    ClosePromptDialog prompt(checkedAction);
    return prompt.Run(this);
}

// The xyf:: prefix selects the free function; the bare name would find this member, which takes no
// argument.
std::optional<std::string> MainWindow::ChooseAccountFileToSave() { return xyf::ChooseAccountFileToSave(this); }

WindowPlacement MainWindow::CurrentPlacement() const {
    WindowPlacement p;
    int x = 0, y = 0, w = 0, h = 0;
    // For a maximised window these are the maximised bounds, not the normal ones. That does no
    // harm to the saved edges, because SaveWindowPlacement stores only the state in that case.
    const_cast<MainWindow*>(this)->get_position(x, y);
    const_cast<MainWindow*>(this)->get_size(w, h);
    p.left = x;
    p.top = y;
    p.width = w;
    p.height = h;
    p.maximised = maximised_;
    return p;
}

// ---- prompts ----------------------------------------------------------------------------------

SavePromptAnswer MainWindow::ShowSavePrompt(const std::string& pageTitle) {
    SaveAccountPrompt prompt(pageTitle);
    return prompt.Run(this);
}

int MainWindow::ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) {
    return SkinPrompter().ShowMessageBox(text, caption, buttons);
}

}  // namespace xyf
