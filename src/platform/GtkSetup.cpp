/*
 * Limits GDK to X11; without an X server GTK finds no display.
 */
#include "platform/GtkSetup.h"

#include <gdk/gdk.h>

namespace xyf {

void ForceX11Backend() { gdk_set_allowed_backends("x11"); }

}  // namespace xyf
