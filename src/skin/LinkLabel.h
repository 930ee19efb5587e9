#pragma once
#include "skin/ColourValue.h"
#include "skin/EControl.h"

namespace xyf {

// Makes a TEControl a text link: one item covering the whole control (both edges included), its
// Hint drawn in blue on the form's colour, underlined along the bottom row while the pointer is
// over it. What a click does is the owner's.
void MakeLinkLabel(TEControl& control, ColourValue formColour);

}  // namespace xyf
