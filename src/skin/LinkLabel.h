#pragma once
#include "skin/ColourValue.h"
#include "skin/OwnerDrawnBar.h"

#include <string>

namespace xyf {

// Makes a OwnerDrawnBar a text link: one item covering the whole control (both edges included), its
// Hint drawn in blue on the form's colour, underlined along the bottom row while the pointer is
// over it. What a click does is the owner's.
void MakeLinkLabel(OwnerDrawnBar& control, ColourValue formColour);

struct TextSize {
    int width = 0, height = 0;
};
// MakeLinkLabel for a link showing `text`, which asks for the room the text takes in the skin's
// font; returns that size (an owner that wants the link taller asks again).
TextSize MakeTextLink(OwnerDrawnBar& control, const std::string& text, ColourValue formColour);

}  // namespace xyf
