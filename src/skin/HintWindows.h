#pragma once
#include <gtk/gtk.h>

namespace xyf {

// Hides every shown hint and tooltip of the program: none stays over a dialog that waits or a
// menu that opens.
void HideHintWindows();

// Hides the shown tooltips and hints except those of `waiting` (a tooltip's window is transient
// for the window of its widget) and its own caption hint `ownHint`.
void HideHintWindowsBelow(GtkWindow* waiting, GtkWindow* ownHint);

}  // namespace xyf
