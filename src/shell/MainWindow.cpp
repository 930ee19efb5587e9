#include "shell/MainWindow.h"

#include "host/BusHostChannel.h"
#include "host/BrowserControl.h"
#include "platform/Error.h"
#include "platform/ProgramPaths.h"
#include "platform/XmlDocument.h"
#include "profiles/AccountTransfer.h"
#include "protocol/Messages.h"
#include "resources/ResourceScheme.h"
#include "resources/Resources.h"
#include "shell/AccountFileChooser.h"
#include "shell/ClosePromptDialog.h"
#include "shell/RefreshIntervalDialog.h"
#include "shell/SaveAccountPrompt.h"
#include "shell/TabPasswordDialog.h"
#include "shell/StatusBarLayout.h"
#include "shell/TabBarLayout.h"
#include "skin/MessageBoxWindow.h"
#include "skin/SkinPrompter.h"
#include "skin/Skin.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/monitor.h>
#include <gdkmm/seat.h>
#include <glibmm/main.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>
#include <pangomm/layout.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <set>

namespace xyf {

namespace {

constexpr int kToolBarHeight = 40;
constexpr int kBannerWidth = Banner::kWidth;
constexpr int kBannerTop = (kToolBarHeight - Banner::kHeight) / 2;

using Ctx = Cairo::RefPtr<Cairo::Context>;

SkinRect ToSkin(const PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

void Copy(const Ctx& cr, const SkinBitmap& bmp, const BitmapCopy& c, bool transparent) {
    DrawSlice(cr, bmp, ToSkin(c.source), ToSkin(c.dest), transparent);
}

PixelSize SizeOf(const SkinBitmap& bmp) { return {bmp.Width(), bmp.Height()}; }

MouseButton ButtonOf(int button) {
    if (button == 1) return MouseButton::kLeft;
    if (button == 3) return MouseButton::kRight;
    return MouseButton::kOther;
}

// The items of an open menu and of its open submenus, in screen coordinates: caption, check
// state (-1 for a plain item) and rectangle.
std::string MenuReport(Gtk::Menu& menu) {
    std::string text;
    if (!menu.get_mapped()) return text;
    for (Gtk::Widget* w : menu.get_children()) {
        auto* item = dynamic_cast<Gtk::MenuItem*>(w);
        Gtk::Widget* top = item ? item->get_toplevel() : nullptr;
        if (!top || !top->get_window()) continue;
        int ox = 0, oy = 0, tx = 0, ty = 0;
        top->get_window()->get_origin(ox, oy);
        item->translate_coordinates(*top, 0, 0, tx, ty);
        auto* check = dynamic_cast<Gtk::CheckMenuItem*>(item);
        text += "menu " + item->get_label() + " " + std::to_string(check ? int(check->get_active()) : -1) + " " +
                std::to_string(ox + tx) + " " + std::to_string(oy + ty) + " " +
                std::to_string(item->get_allocated_width()) + " " + std::to_string(item->get_allocated_height()) +
                "\n";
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
      tools_(InitialToolButtons()) {
    set_title("星游坊");
    SetMessageBoxOwner(this);

    // The shell's own browser controls reach it over the same bus as the tab hosts.
    BrowserProcess process;
    process.args = {ExecutablePath()};
    process.channelFor = [this](BrowserControl& control) {
        return std::make_unique<BusHostChannel>(bus_, control, controller_.ContainerHandle(), std::string());
    };
    SetBrowserProcess(process);

    BuildWidgets();
}

MainWindow::~MainWindow() {
    overflowTimer_.disconnect();
    for (auto& [key, socket] : sockets_) panel2_.remove(*socket);
    sockets_.clear();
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
            const std::pair<int, int> size{panel2_.get_allocated_width(), panel2_.get_allocated_height()};
            if (size == *last) return;
            *last = size;
            Flow().PanelResized();
        },
        true);

    toolBar_.set_size_request(-1, kToolBarHeight);
    toolBarArea_.add(toolBar_);
    toolBarArea_.signal_get_child_position().connect(
        [this](Gtk::Widget*, Gdk::Rectangle& place) {
            place = Gdk::Rectangle(bannerLeft_, kBannerTop, Banner::kWidth, Banner::kHeight);
            return true;
        },
        false);
    // The banner comes and goes with the toolbar (full screen).
    toolBar_.signal_show().connect([this] {
        if (adTop_) adTop_->Widget().show();
    });
    toolBar_.signal_hide().connect([this] {
        if (adTop_) adTop_->Widget().hide();
    });
    root_.pack_start(toolBarArea_, Gtk::PACK_SHRINK);
    root_.pack_start(tabBar_, Gtk::PACK_SHRINK);
    panel2_.set_hexpand(true);
    panel2_.set_vexpand(true);
    panel2_.add(blank_);
    root_.pack_start(panel2_, Gtk::PACK_EXPAND_WIDGET);
    root_.pack_start(statusBar_, Gtk::PACK_SHRINK);
    root_.show_all();

    for (auto [bar, id] : {std::pair{&toolBar_, ToolBarId::kMain}, std::pair{&toolBar2_, ToolBarId::kOverflow}}) {
        bar->OnDrawControl = [this, id](OwnerDrawnBar& c, const Ctx& cr) { DrawToolBar(c, cr, id); };
        bar->OnGetIndex = [this, id](OwnerDrawnBar& c, int& index, int x, int y) {
            ToolBarHit hit = ToolBarHitTest(tools_, id, x, y);
            index = hit.index;
            c.set_tooltip_text(hit.hint);
        };
        bar->OnMouseDown = [this, id](OwnerDrawnBar& c, int button, int, int) {
            if (button == 1) ToolBarMouseDown(c, id);
        };
        bar->OnMouseUp = [this, id](OwnerDrawnBar& c, int button, int, int) {
            if (button == 1) ToolBarMouseUp(c, id);
        };
    }
    toolBar_.OnResize = [this](OwnerDrawnBar& c) {
        bannerLeft_ = FitToolButtons(tools_, c.get_allocated_width(), kBannerWidth);
        c.Repaint();
    };
    overflowWindow_.add(toolBar2_);
    toolBar2_.show();

    tabBar_.OnDrawControl = [this](OwnerDrawnBar&, const Ctx& cr) { DrawTabBar(cr); };
    tabBar_.OnGetIndex = [this](OwnerDrawnBar& c, int& index, int x, int y) {
        TabBarHit hit = TabBarHitTest(Flow().Bar(), tabPaint_, c.get_allocated_height(), get_allocated_height(), x, y);
        index = hit.index;
        c.set_tooltip_text(hit.hint);
    };
    tabBar_.OnMouseDown = [this](OwnerDrawnBar& c, int button, int, int) {
        if (Flow().MouseDown(c.OverIndex(), ButtonOf(button), false) == TabBarAction::kOpenTabMenu) ShowTabMenu();
    };
    tabBar_.OnMouseUp = [this](OwnerDrawnBar& c, int button, int, int) {
        if (button != 1) return;
        const int pressed = c.DownIndex();
        c.SetDownIndex(-1);
        c.Repaint();
        if (Flow().MouseUp(pressed) == TabBarAction::kFullScreen) ToggleFullScreen();
    };
    // The control passes on single presses only; a double click closes the tab under it.
    tabBar_.signal_button_press_event().connect(
        [this](GdkEventButton* e) {
            if (e->type != GDK_2BUTTON_PRESS) return false;
            const int over = tabBar_.GetIndex(static_cast<int>(e->x), static_cast<int>(e->y));
            if (e->button == 1 && over >= 0) Flow().MouseDown(over, MouseButton::kLeft, true);
            return true;
        },
        false);

    statusBar_.OnDrawControl = [this](OwnerDrawnBar&, const Ctx& cr) { DrawStatusBar(cr); };

    LayoutBars();
}

void MainWindow::LayoutBars() {
    const Skin& s = TheSkin();
    tabBar_.set_size_request(-1, s[kBgTabbar].Height());
    statusBar_.set_size_request(-1, s[kBgStatusbar].Height());
    auto layout = create_pango_layout("");
    layout->set_font_description(s.Font());
    LayoutToolButtons(tools_, s[kBgButton].Height(), kToolBarHeight, [&](const std::string& text) {
        layout->set_text(text);
        int w = 0, h = 0;
        layout->get_pixel_size(w, h);
        return w;
    });
    LayoutTabBarButtons(Flow().Bar(), SizeOf(s[kTabButton]), s[kBgTabbar].Height());
    bannerLeft_ = FitToolButtons(tools_, std::max(toolBar_.get_allocated_width(), static_cast<int>(kDesignWidth)), kBannerWidth);
    overflowWindow_.set_size_request(-1, kToolBarHeight);
}

void MainWindow::on_show() {
    SkinnedWindow::on_show();
    if (shown_) return;
    shown_ = true;
    // Placement: the work area of the window's monitor.
    auto display = Gdk::Display::get_default();
    Gdk::Rectangle work(0, 0, 1024, 768);
    if (display) {
        auto monitor = get_window() ? display->get_monitor_at_window(get_window()) : display->get_primary_monitor();
        if (!monitor) monitor = display->get_monitor(0);
        if (monitor) monitor->get_workarea(work);
    }
    WindowPlacement p = settings_.ReadWindowPlacement(work.get_width(), work.get_height());
    move(static_cast<int>(p.left), static_cast<int>(p.top));
    resize(static_cast<int>(p.width), static_cast<int>(p.height));
    if (p.maximised) maximize();
}

bool MainWindow::on_draw(const Ctx& cr) {
    bool r = SkinnedWindow::on_draw(cr);
    if (!painted_) {
        painted_ = true;
        if (std::getenv("XYF_E2E_REPORT")) {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
        }
        // The home tab once the window is on screen: Panel2 is realized for its socket, and
        // starting the browser does not hold up the first frame.
        Glib::signal_idle().connect_once([this] {
            // The res scheme before the first page of the shell's web context.
            RegisterResourceScheme(BrowserContext(), settings_.HomeSite());
            BrowserControl* home = OpenInProcessTab(settings_.HomeSite() + "?cid=1");
            ShowBanner(home ? home->View() : nullptr);
        });
    }
    return r;
}

void MainWindow::ShowBanner(WebKitWebView* neighbour) {
    adTop_ = std::make_unique<Banner>(BrowserContext(), neighbour);
    adTop_->onOpenLink = [this](const std::string& address) { OpenInProcessTab(address); };
    toolBarArea_.add_overlay(adTop_->Widget());
    adTop_->Widget().set_visible(toolBar_.get_visible());
    adTop_->Navigate(ResourceAddress(ExecutablePath(), kAdTopResource));
}

bool MainWindow::on_window_state_event(GdkEventWindowState* e) {
    maximised_ = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    minimised_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return SkinnedWindow::on_window_state_event(e);
}

bool MainWindow::on_key_press_event(GdkEventKey* e) {
    // Any key closes the overflow bar.
    if (overflow_.Visible()) {
        overflow_.Close();
        overflowWindow_.hide();
    }
    ShellKey key = ShellKey::kOther;
    if (e->keyval == GDK_KEY_F11) key = ShellKey::kF11;
    if (e->keyval == GDK_KEY_Escape) key = ShellKey::kEscape;
    if (!ModalWaitWindow() && controller_.HandleKey(key)) return true;
    return SkinnedWindow::on_key_press_event(e);
}

// ---- tabs -------------------------------------------------------------------------------------

BrowserControl* MainWindow::OpenInProcessTab(const std::string& address) {
    // Registration inside Create makes it the new active tab.
    return BrowserControl::Create(address, false, /*inHostList=*/false);
}

void MainWindow::SyncHosts(const std::vector<ShellTab>& tabs) {
    std::set<TabKey> live;
    for (const ShellTab& t : tabs) live.insert(TabKeyOf(t.host));
    for (auto it = sockets_.begin(); it != sockets_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        if (panel2_.get_visible_child() == it->second.get()) panel2_.set_visible_child(blank_);
        panel2_.remove(*it->second);
        it = sockets_.erase(it);
    }
    for (const ShellTab& t : tabs) {
        const TabKey key = TabKeyOf(t.host);
        if (sockets_.count(key)) continue;
        auto socket = std::make_unique<Gtk::Socket>();
        // The socket stays when its plug goes away, so a crashed tab keeps its place.
        socket->signal_plug_removed().connect([] { return true; }, false);
        panel2_.add(*socket);
        gtk_widget_realize(GTK_WIDGET(socket->gobj()));
        socket->add_id(t.host.id);
        sockets_[key] = std::move(socket);
    }
}

Gtk::Socket* MainWindow::SocketOf(int index) {
    if (index < 0 || index >= static_cast<int>(Protocol().Tabs().size())) return nullptr;
    auto it = sockets_.find(TabKeyOf(Protocol().Tabs()[index].host));
    return it == sockets_.end() ? nullptr : it->second.get();
}

void MainWindow::HideHost(TabKey host) {
    auto it = sockets_.find(host);
    if (it == sockets_.end()) return;
    Gtk::Socket* s = it->second.get();
    if (panel2_.get_visible_child() == s) panel2_.set_visible_child(blank_);
    s->hide();
    QueueReport();
}

void MainWindow::ShowHost(TabKey host) {
    auto it = sockets_.find(host);
    if (it == sockets_.end()) return;
    Gtk::Socket* s = it->second.get();
    s->show();
    panel2_.set_visible_child(*s);
    QueueReport();
}

void MainWindow::ShowNavigation(bool canGoBack, bool canGoForward) {
    if (SetNavigationButtons(tools_, canGoBack, canGoForward)) toolBar_.Repaint();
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

// ---- painting ---------------------------------------------------------------------------------

void MainWindow::DrawToolBar(OwnerDrawnBar& bar, const Ctx& cr, ToolBarId id) {
    const Skin& s = TheSkin();
    const int W = bar.get_allocated_width(), H = bar.get_allocated_height();
    const SkinBitmap& bg = s[kBgToolbar];
    DrawSlice(cr, bg, {0, 0, bg.Width(), bg.Height()}, {0, 0, W, H}, false);
    if (id == ToolBarId::kOverflow) {
        SetSourceColour(cr, s.settings.colours.shadow);
        cr->set_line_width(1);
        cr->rectangle(0.5, 0.5, W - 1, H - 1);
        cr->stroke();
    }
    ToolBarPaintInput in;
    in.bgButton = SizeOf(s[kBgButton]);
    in.iconSize = s[kBtnMain].Height();
    in.overIndex = bar.OverIndex();
    in.downIndex = bar.DownIndex();
    const auto font = s.Font();
    for (const ToolButtonPaint& p : CalcToolBarPaint(tools_, id, in)) {
        for (const BitmapCopy& f : p.frame) Copy(cr, s[kBgButton], f, false);
        Copy(cr, p.enabled ? s[kBtnMain] : s[kBtnMainGray], p.icon, true);
        if (p.arrow) Copy(cr, s[kBtnMain], *p.arrow, true);
        if (p.caption) DrawSkinText(cr, font, s.settings.font.colour, tools_[p.row].Caption, ToSkin(*p.caption), 2);
    }
    QueueReport();
}

void MainWindow::QueueReport() {
    static const bool wanted = std::getenv("XYF_E2E_REPORT") != nullptr;
    if (!wanted || reportQueued_) return;
    reportQueued_ = true;
    Glib::signal_idle().connect_once([this] {
        reportQueued_ = false;
        Report();
    });
}

void MainWindow::Report() {
    if (!get_window() || !get_mapped()) return;
    int ox = 0, oy = 0;
    get_window()->get_origin(ox, oy);
    std::string text = "window " + std::to_string(ox) + " " + std::to_string(oy) + " " +
                       std::to_string(get_allocated_width()) + " " + std::to_string(get_allocated_height()) + "\n";
    auto rect = [&](Gtk::Widget& w, int x, int y, int width, int height, int baseX, int baseY) {
        int tx = 0, ty = 0;
        w.translate_coordinates(*w.get_toplevel(), x, y, tx, ty);
        return std::to_string(baseX + tx) + " " + std::to_string(baseY + ty) + " " + std::to_string(width) + " " +
               std::to_string(height);
    };
    if (toolBar_.get_mapped())
        for (int i = 0; i < kToolButtonCount; ++i)
            if (tools_[i].OnMainBar && tools_[i].Kind > 0)
                text += "button main " + std::to_string(i) + " " +
                        rect(toolBar_, tools_[i].Left, tools_[i].Top, tools_[i].Width, tools_[i].Height, ox, oy) + "\n";
    if (adTop_ && adTop_->Widget().get_mapped())
        text += "banner " + rect(adTop_->Widget(), 0, 0, Banner::kWidth, Banner::kHeight, ox, oy) + "\n";
    if (overflowWindow_.get_mapped() && overflowWindow_.get_window()) {
        int px = 0, py = 0;
        overflowWindow_.get_window()->get_origin(px, py);
        for (int i = 0; i < kToolButtonCount - 1; ++i)
            if (!tools_[i].OnMainBar && tools_[i].Kind > 0)
                text += "button overflow " + std::to_string(i) + " " +
                        rect(toolBar2_, tools_[i].Left, tools_[i].Top, tools_[i].Width, tools_[i].Height, px, py) +
                        "\n";
    }
    if (panel2_.get_mapped())
        text += "panel " + rect(panel2_, 0, 0, panel2_.get_allocated_width(), panel2_.get_allocated_height(), ox, oy) +
                "\n";
    // The tab whose host window Panel2 shows; -1 for none.
    int shown = -1;
    for (int i = 0; i < static_cast<int>(Protocol().Tabs().size()); ++i) {
        Gtk::Socket* socket = SocketOf(i);
        if (socket && socket->get_visible() && panel2_.get_visible_child() == socket) shown = i;
    }
    text += "shown " + std::to_string(shown) + "\n";
    if (statusBar_.get_mapped()) {
        // As last drawn.
        const int W = statusBar_.get_allocated_width(), H = statusBar_.get_allocated_height();
        const StatusBarPaint& p = statusPaint_;
        text += "statusbar progress " + std::to_string(statusProgress_) + " " + rect(statusBar_, 0, 0, W, H, ox, oy) +
                "\n";
        if (p.track) {
            const PixelRect &l = p.track->leftCap.dest, &r = p.track->rightCap.dest, &f = p.track->fill.dest;
            text += "track " + rect(statusBar_, l.left, l.top, r.right - l.left, l.Height(), ox, oy) + "\n";
            text += "fill " + rect(statusBar_, f.left, f.top, f.Width(), f.Height(), ox, oy) + "\n";
        }
        text += "statustext " + controller_.StatusText() + "\n";
    }
    if (menu_) text += MenuReport(*menu_);
    for (const TabPaint& t : tabPaint_.tabs)
        text += "tab " + std::to_string(t.index) + " " +
                rect(tabBar_, t.bounds.left, t.bounds.top, t.bounds.Width(), t.bounds.Height(), ox, oy) + "\n";
    for (int b = 0; b < 4; ++b) {
        const TabBarButton& button = Flow().Bar().buttons[b];
        if (button.visible && tabPaint_.drawButtons)
            text += "tabbutton " + std::to_string(b) + " " +
                    rect(tabBar_, button.left, button.top, button.width, button.height, ox, oy) + "\n";
    }
    text += "tabs " + std::to_string(Protocol().Tabs().size()) + " active " + std::to_string(Protocol().ActiveIndex()) + " fullscreen " +
            std::to_string(IsFullScreen() ? 1 : 0) + "\n";
    if (text == lastReport_) return;
    lastReport_ = text;
    std::fputs((text + "end\n").c_str(), stdout);
    std::fflush(stdout);
}

void MainWindow::DrawTabBar(const Ctx& cr) {
    const Skin& s = TheSkin();
    const int W = tabBar_.get_allocated_width(), H = tabBar_.get_allocated_height();
    const SkinBitmap& bg = s[kBgTabbar];
    DrawSlice(cr, bg, {0, 0, bg.Width(), bg.Height()}, {0, 0, W, H}, false);
    std::vector<bool> locked;
    for (int i = 0; i < static_cast<int>(Protocol().Tabs().size()); ++i) locked.push_back(Flow().Locked(i));
    tabPaint_ = CalcTabBar(Flow().Bar(), {W, H}, Protocol().ActiveIndex(), locked);
    for (const TabPaint& t : tabPaint_.tabs) {
        const SkinBitmap& face = t.active ? s[kTabActive] : s[kTabUnactive];
        for (int k = 0; k < 3; ++k)
            DrawSlice(cr, face, {k * kTabEdgeSlice, 0, (k + 1) * kTabEdgeSlice, face.Height()}, ToSkin(t.faceSlices[k]),
                      false);
        if (t.locked && !t.lockIcon.Empty()) {
            const int c = kLockIconImage * kTabIconSize;
            DrawSlice(cr, s[kIco1], {c, 0, c + kTabIconSize, kTabIconSize}, ToSkin(t.lockIcon), true);
        }
        const ShellTab& tab = Protocol().Tabs()[t.index];
        DrawSkinText(cr, s.Font(t.active), s.settings.font.colour, TabCaption(tab.title, tab.user), ToSkin(t.text), 0);
    }
    QueueReport();
    if (!tabPaint_.drawButtons) return;
    for (int b = 0; b < 4; ++b) {
        const TabBarButton& button = Flow().Bar().buttons[b];
        if (!button.visible) continue;
        PixelRect src = TabBarButtonFace(button, TabBarButtonHitIndex(b), tabBar_.OverIndex(), tabBar_.DownIndex());
        DrawSlice(cr, s[kTabButton], ToSkin(src),
                  {button.left, button.top, button.left + button.width, button.top + button.height}, true);
    }
}

void MainWindow::DrawStatusBar(const Ctx& cr) {
    const Skin& s = TheSkin();
    const int W = statusBar_.get_allocated_width(), H = statusBar_.get_allocated_height();
    statusProgress_ = controller_.ActiveProgress();
    statusPaint_ = CalcStatusBar({W, H}, SizeOf(s[kBgStatusbar]), SizeOf(s[kProgressbar]), statusProgress_);
    const StatusBarPaint& p = statusPaint_;
    Copy(cr, s[kBgStatusbar], p.background, false);
    DrawSkinText(cr, s.Font(), s.settings.font.colour, controller_.StatusText(), ToSkin(p.text), 0);
    if (p.track) {
        for (const BitmapCopy* c : {&p.track->leftCap, &p.track->middle, &p.track->rightCap, &p.track->fill})
            Copy(cr, s[kProgressbar], *c, false);
    }
    const WindowShowState state =
        minimised_ ? WindowShowState::kMinimized : (maximised_ || IsFullScreen() ? WindowShowState::kMaximized
                                                                                 : WindowShowState::kNormal);
    Copy(cr, s[kBgStatusbar], WindowCorner(RectAt(0, 0, W, H), SizeOf(s[kBgStatusbar]), state), true);
    QueueReport();
}

// ---- toolbar ----------------------------------------------------------------------------------

void MainWindow::PopupAt(Gtk::Menu& menu, OwnerDrawnBar& bar, int x, int y) {
    menu.show_all();
    if (!menu.get_attach_widget()) menu.attach_to_widget(*this);
    // The bar has no window of its own: its point in its toplevel's window (the main window's,
    // or the overflow bar's).
    Gtk::Widget* top = bar.get_toplevel();
    int tx = 0, ty = 0;
    bar.translate_coordinates(*top, x, y, tx, ty);
    menu.popup_at_rect(top->get_window(), Gdk::Rectangle(tx, ty, 1, 1), Gdk::GRAVITY_NORTH_WEST,
                       Gdk::GRAVITY_NORTH_WEST, nullptr);
}

void MainWindow::ToolBarMouseDown(OwnerDrawnBar& bar, ToolBarId) {
    ToolDropDown dd = ToolButtonDropDown(tools_, bar.DownIndex());
    if (dd.menu == ToolMenu::kRefresh) ShowRefreshMenu(bar, dd.x, dd.y);
    if (dd.menu == ToolMenu::kAccounts) ShowAccountMenu(bar, dd.x, dd.y);
}

void MainWindow::ToolBarMouseUp(OwnerDrawnBar& bar, ToolBarId id) {
    const int pressed = bar.DownIndex();
    ToolCommand command = ToolButtonRelease(tools_, pressed);
    bar.SetDownIndex(-1);
    bar.Repaint();
    if (id == ToolBarId::kOverflow) {
        overflow_.Close();
        overflowWindow_.hide();
    }
    if (command.action == ToolAction::kOpenOverflow)
        OpenOverflowBar();
    else
        controller_.RunToolCommand(command);
}

void MainWindow::OpenOverflowBar() {
    OverflowBarPlace place = CalcOverflowBar(tools_, 0);
    int tx = 0, ty = 0, ox = 0, oy = 0;
    toolBar_.translate_coordinates(*this, place.left, place.top, tx, ty);
    get_window()->get_origin(ox, oy);
    overflowWindow_.set_transient_for(*this);
    overflowWindow_.resize(place.width, kToolBarHeight);
    toolBar2_.set_size_request(place.width, kToolBarHeight);
    overflowWindow_.move(ox + tx, oy + ty);
    overflowWindow_.show();
    toolBar2_.Repaint();
    overflow_.Open();
    overflowTimer_.disconnect();
    overflowTimer_ = Glib::signal_timeout().connect(
        [this] {
            Gdk::ModifierType mask{};
            int x = 0, y = 0;
            auto seat = get_display()->get_default_seat();
            if (seat && get_window()) get_window()->get_device_position(seat->get_pointer(), x, y, mask);
            const bool down = (mask & (Gdk::BUTTON1_MASK | Gdk::BUTTON3_MASK)) != Gdk::ModifierType(0);
            overflow_.Tick(down, toolBar2_.OverIndex());
            if (!overflow_.Visible()) overflowWindow_.hide();
            return overflow_.TimerRunning();
        },
        100);
}

// ---- menus ------------------------------------------------------------------------------------

namespace {

Gtk::MenuItem* Item(Gtk::Menu& menu, const std::string& caption, std::function<void()> action) {
    auto* item = Gtk::manage(new Gtk::MenuItem(caption));
    item->signal_activate().connect(std::move(action));
    menu.append(*item);
    return item;
}

// End-to-end reports follow a menu as it opens and closes.
void ReportWhenShown(Gtk::Menu& menu, const std::function<void()>& report) {
    menu.signal_map().connect(report);
    menu.signal_unmap().connect(report);
}

Gtk::CheckMenuItem* Check(Gtk::Menu& menu, const std::string& caption, bool checked, std::function<void()> action) {
    auto* item = Gtk::manage(new Gtk::CheckMenuItem(caption));
    item->set_active(checked);  // before the handler: setting it activates the item
    item->signal_activate().connect(std::move(action));
    menu.append(*item);
    return item;
}

}  // namespace

void MainWindow::ShowTabMenu() {
    const int index = Flow().RememberedIndex();
    menu_ = std::make_unique<Gtk::Menu>();
    Gtk::Menu& m = *menu_;
    Item(m, "关闭标签", [this] { Flow().Close(Flow().RememberedIndex()); });
    Check(m, "锁定标签", Flow().Locked(index), [this] { Flow().ToggleLock(Flow().RememberedIndex()); });
    auto* refresh = Gtk::manage(new Gtk::MenuItem("自动刷新"));
    auto* sub = Gtk::manage(new Gtk::Menu());
    Check(*sub, "启用", Flow().AutoRefreshChecked(index), [this] { Flow().ToggleAutoRefresh(Flow().RememberedIndex()); });
    Item(*sub, "设置刷新频率", [this] { Flow().AskAndSetRefreshInterval(Flow().RememberedIndex()); });
    refresh->set_submenu(*sub);
    m.append(*refresh);
    Item(m, "复制并新开", [this] { Protocol().Duplicate(Flow().RememberedIndex()); });
    Check(m, "保护标签", Flow().Protected(index), [this] { Flow().Protect(Flow().RememberedIndex()); });
    ReportWhenShown(*sub, [this] { QueueReport(); });
    ReportWhenShown(m, [this] { QueueReport(); });
    m.show_all();
    if (!m.get_attach_widget()) m.attach_to_widget(*this);
    m.popup_at_pointer(nullptr);
}

void MainWindow::ShowRefreshMenu(OwnerDrawnBar& bar, int x, int y) {
    menu_ = std::make_unique<Gtk::Menu>();
    Gtk::Menu& m = *menu_;
    Item(m, "全部刷新", [this] { Flow().RefreshAll(); });
    Item(m, "设置刷新频率", [this] { Flow().AskAndSetActiveRefreshInterval(); });
    Check(m, "启用自动刷新", Flow().ActiveAutoRefreshChecked(), [this] { Flow().ToggleActiveAutoRefresh(); });
    ReportWhenShown(m, [this] { QueueReport(); });
    PopupAt(m, bar, x, y);
}

void MainWindow::ShowAccountMenu(OwnerDrawnBar& bar, int x, int y) {
    menu_ = std::make_unique<Gtk::Menu>();
    Item(*menu_, "保存当前帐号", [this] { SaveCurrentAccountCommand(); });
    PopupAt(*menu_, bar, x, y);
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

ClosePromptAnswer MainWindow::ShowClosePrompt(long checkedAction) {
    ClosePromptDialog prompt(checkedAction);
    return prompt.Run(this);
}

std::optional<std::string> MainWindow::ChooseAccountFileToSave() { return xyf::ChooseAccountFileToSave(this); }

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

// ---- prompts ----------------------------------------------------------------------------------

SavePromptAnswer MainWindow::ShowSavePrompt(const std::string& pageTitle) {
    SaveAccountPrompt prompt(pageTitle);
    return prompt.Run(this);
}

int MainWindow::ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) {
    return SkinPrompter().ShowMessageBox(text, caption, buttons);
}

}  // namespace xyf
