#pragma once
#include "skin/ColourValue.h"
#include "skin/OwnerDrawnBar.h"

namespace xyf {

// Makes a OwnerDrawnBar a text link: one item covering the whole control (both edges included), its
// Hint drawn in blue on the form's colour, underlined along the bottom row while the pointer is
// over it. What a click does is the owner's.
void MakeLinkLabel(OwnerDrawnBar& control, ColourValue formColour);

}  // namespace xyf
