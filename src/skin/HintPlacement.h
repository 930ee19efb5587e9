#pragma once
#include "skin/SkinGeometry.h"

namespace xyf {

// Where a hint of w x h goes for the pointer at (px, py): 20 px below the pointer, moved left to
// stay inside the monitor, and above the pointer when there is no room below. Returns its top
// left corner.
struct HintPoint {
    int x = 0, y = 0;
    friend bool operator==(const HintPoint&, const HintPoint&) = default;
};
HintPoint PlaceHint(int px, int py, int w, int h, SkinRect monitor);

}  // namespace xyf
