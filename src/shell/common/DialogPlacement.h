#pragma once
#include "skin/SkinnedWindow.h"

#include <gtkmm/entry.h>

namespace xyf {

// Centred on the owner (the main window) when there is one.
void CentreDialogOn(SkinnedWindow& dialog, Gtk::Window* owner);
// Enter in an edit box presses OK, as the default button would.
void EnterAnswersOk(SkinnedWindow& dialog, Gtk::Entry& entry);

}  // namespace xyf
