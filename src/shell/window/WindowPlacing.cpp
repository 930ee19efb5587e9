/*
 * Puts a window at a saved placement on the monitors present, and makes a window cover its monitor
 * and return. PlaceOnMonitors passes the monitors' work areas through FitOnWorkAreas before it
 * moves and resizes. ScreenCover::Enter leaves full screen to the window manager where it supports
 * that, else sizes the window itself; before_ is set only on the second route and tells Leave
 * which one to undo.
 */
#include "shell/window/WindowPlacing.h"

#include <gdk/gdkx.h>
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

namespace xyf {

namespace {

bool ManagerKnowsFullScreen(Gtk::Window& window) {
    GdkScreen* screen = window.get_screen()->gobj();
    // The type check comes first because the hint query needs an X11 screen; on another backend
    // the answer is false.
    return GDK_IS_X11_SCREEN(screen) &&
           gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
}

}  // namespace

std::vector<WorkArea> MonitorWorkAreas(Gtk::Window& window) {
    std::vector<WorkArea> areas;
    Glib::RefPtr<Gdk::Display> display = window.get_display();
    // Without a display the list stays empty, and FitOnWorkAreas then returns the placement
    // unchanged.
    for (int i = 0; display && i < display->get_n_monitors(); ++i) {
        Glib::RefPtr<Gdk::Monitor> monitor = display->get_monitor(i);
        if (!monitor) continue;
        Gdk::Rectangle r;
        monitor->get_workarea(r);
        areas.push_back({r.get_x(), r.get_y(), r.get_width(), r.get_height()});
    }
    return areas;
}

void PlaceOnMonitors(Gtk::Window& window, WindowPlacement placement) {
    const WindowPlacement p = FitOnWorkAreas(placement, MonitorWorkAreas(window));
    window.move(static_cast<int>(p.left), static_cast<int>(p.top));
    window.resize(static_cast<int>(p.width), static_cast<int>(p.height));
}

void ScreenCover::Enter(Gtk::Window& window) {
    if (ManagerKnowsFullScreen(window)) {
        // Maximised first: asked for after the full-screen state, a manager may drop it, and
        // leaving full screen keeps the window maximised.
        window.maximize();
        window.fullscreen();
        return;
    }
    // Nobody manages the window: it covers its monitor by itself.
    WindowPlacement p;
    int x = 0, y = 0, w = 0, h = 0;
    window.get_position(x, y);
    window.get_size(w, h);
    p.left = x;
    p.top = y;
    p.width = w;
    p.height = h;
    before_ = p;
    // Used as it stands if no monitor is found.
    Gdk::Rectangle screen(0, 0, 1024, 768);
    Glib::RefPtr<Gdk::Display> display = window.get_display();
    Glib::RefPtr<Gdk::Monitor> monitor =
        window.get_window() ? display->get_monitor_at_window(window.get_window()) : display->get_primary_monitor();
    if (monitor) monitor->get_geometry(screen);
    window.move(screen.get_x(), screen.get_y());
    window.resize(screen.get_width(), screen.get_height());
}

void ScreenCover::Leave(Gtk::Window& window) {
    if (!before_) {
        window.unfullscreen();
        return;
    }
    window.move(static_cast<int>(before_->left), static_cast<int>(before_->top));
    window.resize(static_cast<int>(before_->width), static_cast<int>(before_->height));
    // Emptied so that a Leave after a later manager-run full screen calls unfullscreen instead of
    // restoring this old placement.
    before_.reset();
}

}  // namespace xyf
