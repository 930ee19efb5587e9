#pragma once
#include "settings/Settings.h"

#include <vector>

namespace xyf {

// One monitor's work area in screen coordinates.
struct WorkArea {
    long left = 0, top = 0, width = 0, height = 0;
};

// A saved placement that is not wholly on one monitor's work area (as after a larger monitor was
// unplugged) moves onto the nearest one: the one it overlaps most, else the one closest to its
// centre; its size is capped to that work area. A placement wholly on a work area, or no work
// area known, leaves it as it is.
WindowPlacement FitOnWorkAreas(WindowPlacement placement, const std::vector<WorkArea>& areas);

}  // namespace xyf
