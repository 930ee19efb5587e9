/*
 * Builds a text picture of the main window and prints it to stdout. Queue asks for a report; the
 * frame clock's after-paint signal, or an idle callback while the window is unmapped, then runs
 * Write. Write collects lines from the views and the controller and passes them to Emit, while
 * WriteHidden gives a shorter block when there is no mapped window. Emit drops a block equal to
 * the last one, so Queue may be called freely. FirstPaint prints directly and does not go through
 * Emit.
 */
#include "shell/window/WindowReport.h"

#include "shell/tabs/ProtocolTabs.h"

#include <glibmm/main.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace xyf {

namespace {

// A menu entry's rectangle on the screen, "x y w h"; nothing while its menu has no window.
std::optional<std::string> ScreenRect(Gtk::Widget& w) {
    // The top level of a menu entry is the menu's own popup, so the sum is the popup's origin plus
    // the entry's offset in it: origin 300,200 and offset 0,24 with size 180 x 24 give "300 224
    // 180 24".
    Gtk::Widget* top = w.get_toplevel();
    if (!top || !top->get_window()) return std::nullopt;
    int ox = 0, oy = 0, tx = 0, ty = 0;
    top->get_window()->get_origin(ox, oy);
    w.translate_coordinates(*top, 0, 0, tx, ty);
    return std::to_string(ox + tx) + " " + std::to_string(oy + ty) + " " + std::to_string(w.get_allocated_width()) +
           " " + std::to_string(w.get_allocated_height());
}

// The items of an open menu and of its open submenus, in screen coordinates: caption, check
// state (-1 for a plain item) and rectangle; separators by their number in the menu and rectangle.
std::string MenuReport(Gtk::Menu& menu) {
    std::string text;
    // A closed menu gives no lines, which also ends the recursion at submenus that are not open.
    if (!menu.get_mapped()) return text;
    int separators = 0;
    for (Gtk::Widget* w : menu.get_children()) {
        const std::optional<std::string> rect = ScreenRect(*w);
        // Tested before MenuItem, because a separator is a MenuItem too and would otherwise be
        // reported as a plain entry.
        if (dynamic_cast<Gtk::SeparatorMenuItem*>(w)) {
            // The number starts at 0 in each menu, submenus included, and counts only separators
            // that have a rectangle.
            if (rect) text += "menusep " + std::to_string(separators++) + " " + *rect + "\n";
            continue;
        }
        auto* item = dynamic_cast<Gtk::MenuItem*>(w);
        if (!item || !rect) continue;
        auto* check = dynamic_cast<Gtk::CheckMenuItem*>(item);
        // The caption may contain spaces, so the five numbers are best read from the end of the
        // line: "menu Full screen 0 300 224 180 24" is an unchecked entry.
        text += "menu " + item->get_label() + " " + std::to_string(check ? int(check->get_active()) : -1) + " " +
                *rect + "\n";
        if (!item->get_sensitive()) text += "menuoff " + item->get_label() + "\n";
        // The submenu's lines follow straight after those of the entry that opens it.
        if (Gtk::Menu* sub = item->get_submenu()) text += MenuReport(*sub);
    }
    return text;
}

}  // namespace

// The variable is read once, here, and only its presence counts. The views, menus and controller
// are kept as references and must outlive the report.
WindowReport::WindowReport(Gtk::Window& window, ToolBarView& toolBar, TabBarView& tabBar, HostPanel& panel,
                           StatusBarView& statusBar, const ShellMenus& menus, const ShellController& controller)
    : wanted_(std::getenv("XYF_E2E_REPORT") != nullptr),
      window_(window),
      toolBar_(toolBar),
      tabBar_(tabBar),
      panel_(panel),
      statusBar_(statusBar),
      menus_(menus),
      controller_(controller) {}

WindowReport::~WindowReport() {
    // Both callbacks hold a pointer to this object, so they are cut before it goes.
    if (afterPaint_) g_signal_handler_disconnect(clock_, afterPaint_);
    idle_.disconnect();
}

void WindowReport::FirstPaint() {
    if (!wanted_) return;
    std::string text = "firstframe " + std::to_string(window_.get_allocated_width()) + " " +
                       std::to_string(window_.get_allocated_height());
    // The search box is included only if SetSideBar was called before the first frame.
    if (sideBar_) {
        const auto [w, h] = sideBar_->SearchBoxSize();
        text += " search " + std::to_string(w) + " " + std::to_string(h);
    }
    std::fputs((text + "\npainted\n").c_str(), stdout);
    // Output to a pipe is buffered, so without the flush a waiting reader would not see the lines
    // yet.
    std::fflush(stdout);
}

void WindowReport::Queue() {
    if (!wanted_) return;
    if (!window_.get_mapped()) {
        // No frames while unmapped: there is no layout to wait for either.
        if (!idle_.connected())
            idle_ = Glib::signal_idle().connect([this] {
                Write();
                // Returning false ends the idle source after one run, so a later Queue can connect
                // a new one.
                return false;
            });
        return;
    }
    // The handler is connected once and then kept; a non-zero id marks that.
    if (!afterPaint_) {
        clock_ = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
        if (!clock_) return;  // not realised yet: the first frame queues a report again
        afterPaint_ = g_signal_connect(clock_, "after-paint", G_CALLBACK(&WindowReport::OnAfterPaint), this);
    }
    queued_ = true;
    // Asks for a frame even if nothing needs redrawing; otherwise the report would wait until
    // something else caused one.
    gdk_frame_clock_request_phase(clock_, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
}

void WindowReport::OnAfterPaint(GdkFrameClock*, gpointer self) {
    auto* report = static_cast<WindowReport*>(self);
    // The signal comes after every frame, so frames without a queued report are passed over.
    if (!report->queued_) return;
    // Cleared before Write, so that a Queue call made while the report is being written still gets
    // its own frame.
    report->queued_ = false;
    report->Write();
}

std::string WindowReport::TrayLine() const {
    if (!tray_) return {};
    // A host's item has no place on our display: "tray 2" while the host shows it.
    if (tray_->ItemOfHost()) return tray_->Embedded() ? "tray 2\n" : "tray 0\n";
    GdkRectangle area{};
    // An icon that cannot tell its place is reported like one that is not shown.
    if (!tray_->Geometry(area)) return "tray 0\n";
    return "tray 1 " + std::to_string(area.x) + " " + std::to_string(area.y) + " " + std::to_string(area.width) + " " +
           std::to_string(area.height) + "\n";
}

void WindowReport::WriteHidden() {
    std::string text = "hidden\n" + TrayLine();
    if (Gtk::Menu* menu = menus_.LastMenu()) text += MenuReport(*menu);
    Emit(text + TabsLine());
}

std::string WindowReport::TabsLine() const {
    // Three tabs with the second active, not in full screen, give "tabs 3 active 1 fullscreen 0".
    return "tabs " + std::to_string(controller_.Protocol().Tabs().size()) + " active " +
           std::to_string(controller_.Protocol().ActiveIndex()) + " fullscreen " +
           std::to_string(controller_.IsFullScreen() ? 1 : 0) + "\n";
}

void WindowReport::Emit(const std::string& text) {
    // Only the directly preceding block is compared: states A, A, B, A print A, B, A. Hidden and
    // visible blocks share last_.
    if (text == last_) return;
    last_ = text;
    std::fputs((text + "end\n").c_str(), stdout);
    std::fflush(stdout);
}

void WindowReport::Write() {
    // Checked again here, because the window may have been hidden or shown between Queue and this
    // call.
    if (!window_.get_window() || !window_.get_mapped()) {
        WriteHidden();
        return;
    }
    int ox = 0, oy = 0;
    window_.get_window()->get_origin(ox, oy);
    std::string text = "window " + std::to_string(ox) + " " + std::to_string(oy) + " " +
                       std::to_string(window_.get_allocated_width()) + " " +
                       std::to_string(window_.get_allocated_height()) + "\n";
    // The base is the screen origin of the top-level window that holds w. With the window at
    // 100,50, a bar at 0,30 in it and a button at 8,4 in the bar, the result starts with "108 84".
    auto rect = [&](Gtk::Widget& w, int x, int y, int width, int height, int baseX, int baseY) {
        int tx = 0, ty = 0;
        w.translate_coordinates(*w.get_toplevel(), x, y, tx, ty);
        return std::to_string(baseX + tx) + " " + std::to_string(baseY + ty) + " " + std::to_string(width) + " " +
               std::to_string(height);
    };
    const ToolButtonTable& tools = toolBar_.Buttons();
    OwnerDrawnBar& mainBar = toolBar_.MainBar();
    Gtk::Window& overflow = toolBar_.OverflowWindow();
    Banner* banner = toolBar_.TheBanner();
    // The number is the button's index in the table, so it stays the same when the button moves to
    // the overflow window.
    if (mainBar.get_mapped())
        for (int i = 0; i < kToolButtonCount; ++i)
            if (tools[i].OnMainBar && tools[i].Kind > 0)
                text += "button main " + std::to_string(i) + " " +
                        rect(mainBar, tools[i].Left, tools[i].Top, tools[i].Width, tools[i].Height, ox, oy) + "\n";
    if (banner && banner->Widget().get_mapped())
        text += "banner " + rect(banner->Widget(), 0, 0, Banner::kWidth, Banner::kHeight, ox, oy) + "\n";
    if (overflow.get_mapped() && overflow.get_window()) {
        int px = 0, py = 0;
        // The overflow bar lies in a window of its own, so its buttons need that window's origin
        // instead of ox, oy.
        overflow.get_window()->get_origin(px, py);
        // The last table entry is left out here, unlike in the main bar's loop.
        for (int i = 0; i < kToolButtonCount - 1; ++i)
            if (!tools[i].OnMainBar && tools[i].Kind > 0)
                text += "button overflow " + std::to_string(i) + " " +
                        rect(toolBar_.OverflowBar(), tools[i].Left, tools[i].Top, tools[i].Width, tools[i].Height,
                             px, py) +
                        "\n";
    }
    Gtk::Widget& panel = panel_.Widget();
    if (panel.get_mapped())
        text += "panel " + rect(panel, 0, 0, panel.get_allocated_width(), panel.get_allocated_height(), ox, oy) + "\n";
    // The tab whose host window Panel2 shows; -1 for none.
    const auto& tabs = controller_.Protocol().Tabs();
    int shown = -1;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
        if (panel_.Shows(TabKeyOf(tabs[i].host))) shown = i;
    text += "shown " + std::to_string(shown) + "\n";
    // The ended page of a dead tab, by its button.
    if (Gtk::Widget* restart = panel_.ShownRestartButton())
        text += "ended " + rect(*restart, 0, 0, restart->get_allocated_width(), restart->get_allocated_height(), ox, oy) +
                "\n";
    // The hang notice by its two buttons, and the tabs whose hosts hang.
    if (HangNotice* notice = panel_.ShownHangNotice()) {
        Gtk::Widget& wait = notice->WaitButton();
        Gtk::Widget& restart = notice->RestartButton();
        text += "hungwait " + rect(wait, 0, 0, wait.get_allocated_width(), wait.get_allocated_height(), ox, oy) + "\n";
        text += "hungrestart " +
                rect(restart, 0, 0, restart.get_allocated_width(), restart.get_allocated_height(), ox, oy) + "\n";
    }
    // The line is written even when no tab hangs, then as the bare word; tabs 0 and 2 hanging give
    // "hung 0 2".
    std::string hung = "hung";
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
        if (tabs[i].hung) hung += " " + std::to_string(i);
    text += hung + "\n";
    OwnerDrawnBar& statusBar = statusBar_.Bar();
    if (statusBar.get_mapped()) {
        // As last drawn.
        const int W = statusBar.get_allocated_width(), H = statusBar.get_allocated_height();
        const StatusBarPaint& p = statusBar_.LastPaint();
        text += "statusbar progress " + std::to_string(statusBar_.LastProgress()) + " " +
                rect(statusBar, 0, 0, W, H, ox, oy) + "\n";
        if (p.track) {
            // The track runs from the left cap's left edge to the right cap's right edge: caps at
            // 10 to 14 and 106 to 110 give a width of 100.
            const PixelRect &l = p.track->leftCap.dest, &r = p.track->rightCap.dest, &f = p.track->fill.dest;
            text += "track " + rect(statusBar, l.left, l.top, r.right - l.left, l.Height(), ox, oy) + "\n";
            text += "fill " + rect(statusBar, f.left, f.top, f.Width(), f.Height(), ox, oy) + "\n";
        }
        text += "statustext " + controller_.StatusText() + "\n";
    }
    if (sideBar_) text += sideBar_->Report();
    text += TrayLine();
    if (Gtk::Menu* menu = menus_.LastMenu()) text += MenuReport(*menu);
    // These lines follow the last paint, whereas the "page" lines below go through the
    // controller's whole tab list.
    const TabBarPaint& tabPaint = tabBar_.LastPaint();
    for (const TabPaint& t : tabPaint.tabs) {
        text += "tab " + std::to_string(t.index) + " " +
                rect(tabBar_.Bar(), t.bounds.left, t.bounds.top, t.bounds.Width(), t.bounds.Height(), ox, oy) + "\n";
        // The speaker mark as drawn: 1 playing, 2 muted.
        if (!t.audioMark.Empty())
            text += "audiomark " + std::to_string(t.index) + " " + std::to_string(static_cast<int>(t.audio)) + " " +
                    rect(tabBar_.Bar(), t.audioMark.left, t.audioMark.top, t.audioMark.Width(), t.audioMark.Height(),
                         ox, oy) +
                    "\n";
    }
    // What each tab's page does: plays sound, is muted, its zoom.
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
        text += "page " + std::to_string(i) + " sound " + std::to_string(int(tabs[i].playingAudio)) + " muted " +
                std::to_string(int(tabs[i].muted)) + " zoom " + std::to_string(tabs[i].zoom) + "\n";
    for (int b = 0; b < 4; ++b) {
        const TabBarButton& button = controller_.Flow().Bar().buttons[b];
        // A button must be visible in the controller's bar state and the last paint must have
        // drawn the buttons.
        if (button.visible && tabPaint.drawButtons)
            text += "tabbutton " + std::to_string(b) + " " +
                    rect(tabBar_.Bar(), button.left, button.top, button.width, button.height, ox, oy) + "\n";
    }
    // The added text must end with a line break, since the tabs line is appended directly to it.
    if (extraLines) text += extraLines();
    Emit(text + TabsLine());
}

}  // namespace xyf
