#pragma once
#include "settings/Settings.h"
#include "shell/window/WindowFit.h"

#include <gtkmm/window.h>

#include <optional>
#include <vector>

namespace xyf {

// The work areas of every monitor of the window's display.
std::vector<WorkArea> MonitorWorkAreas(Gtk::Window& window);

// Moves and sizes the window to the placement, first fitted onto the monitors' work areas; a
// hidden window is then mapped there, not where it was first laid out.
void PlaceOnMonitors(Gtk::Window& window, WindowPlacement placement);

// The window's part of full screen: with a window manager that knows it, the full-screen state
// (over panels too; leaving gives back the state under it, maximised); without one, the window
// covers its monitor and gets its rectangle back on leaving.
class ScreenCover {
public:
    void Enter(Gtk::Window& window);
    void Leave(Gtk::Window& window);

private:
    // The rectangle before covering, when the window covered the monitor itself.
    std::optional<WindowPlacement> before_;
};

}  // namespace xyf
