/*
 * Picks the side of the pointer first, then clamps both coordinates.
 */
#include "skin/HintPlacement.h"

#include <algorithm>

namespace xyf {

constexpr int kHintBelowPointer = 20;
constexpr int kHintAbovePointer = 4;

HintPoint PlaceHint(int px, int py, int w, int h, SkinRect monitor) {
    HintPoint p{px, py + kHintBelowPointer};
    if (p.y + h > monitor.bottom) p.y = py - kHintAbovePointer - h;
    // The left edge wins when the hint is wider than the monitor.
    p.x = std::max(monitor.left, std::min(p.x, monitor.right - w));
    p.y = std::max(monitor.top, std::min(p.y, monitor.bottom - h));
    return p;
}

}  // namespace xyf
