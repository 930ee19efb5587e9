#pragma once
#include <gdk/gdk.h>

namespace xyf {

// Adds "skip taskbar" to the window state of a toplevel that is withdrawn (hidden), keeping the
// states already there. Only a withdrawn window's client may write its state itself; GDK leaves
// it to the next map.
void MarkSkipTaskbarWhileHidden(GdkWindow* window);

}  // namespace xyf
