/*
 * Chooses one work area for a window rectangle in a single pass, ranking candidates by shared
 * area, then by squared distance from the rectangle's centre, and finally clamps the rectangle
 * into the winner.
 */
#include "shell/window/WindowFit.h"

#include <algorithm>

namespace xyf {

namespace {

// Spans that lie apart give a negative difference, hence the floor: 0..100 and 150..250 yield 100
// - 150 = -50, so 0.
long Overlap(long a, long aLength, long b, long bLength) {
    return std::max(0L, std::min(a + aLength, b + bLength) - std::max(a, b));
}

// Squared distance from a point to the nearest point of the area.
long long DistanceSquared(long x, long y, const WorkArea& a) {
    const long long dx = x - std::clamp(x, a.left, a.left + a.width);
    const long long dy = y - std::clamp(y, a.top, a.top + a.height);
    return dx * dx + dy * dy;
}

}  // namespace

WindowPlacement FitOnWorkAreas(WindowPlacement p, const std::vector<WorkArea>& areas) {
    const WorkArea* best = nullptr;
    long long bestOverlap = 0, bestDistance = 0;
    const long cx = p.left + p.width / 2, cy = p.top + p.height / 2;
    for (const WorkArea& a : areas) {
        if (a.width <= 0 || a.height <= 0) continue;
        if (p.left >= a.left && p.top >= a.top && p.left + p.width <= a.left + a.width &&
            p.top + p.height <= a.top + a.height)
            return p;
        const long long overlap =
            static_cast<long long>(Overlap(p.left, p.width, a.left, a.width)) * Overlap(p.top, p.height, a.top, a.height);
        const long long distance = DistanceSquared(cx, cy, a);
        // When nothing overlaps, distance alone decides; on a full tie the earlier area stays.
        if (!best || overlap > bestOverlap || (overlap == bestOverlap && distance < bestDistance)) {
            best = &a;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    if (!best) return p;
    // Size goes first so that the position's upper bound cannot drop below its lower one, which
    // std::clamp requires.
    p.width = std::clamp(p.width, 1L, best->width);
    p.height = std::clamp(p.height, 1L, best->height);
    p.left = std::clamp(p.left, best->left, best->left + best->width - p.width);
    p.top = std::clamp(p.top, best->top, best->top + best->height - p.height);
    return p;
}

}  // namespace xyf
