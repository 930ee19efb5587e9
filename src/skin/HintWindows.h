#pragma once

namespace xyf {

// Hides every shown hint and tooltip of the program: none stays over a dialog that waits or a
// menu that opens.
void HideHintWindows();

}  // namespace xyf
