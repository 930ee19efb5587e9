/*
 * Steps a zoom percentage along a fixed ascending table, clamping the input first so that both
 * searches work inside the range.
 */
#include "protocol/ZoomLevels.h"

#include <algorithm>
#include <array>

namespace xyf {

namespace {

constexpr std::array<int, 13> kSteps{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
static_assert(kSteps.front() == kMinZoomPercent && kSteps.back() == kMaxZoomPercent);

}  // namespace

int ClampZoom(int percent) { return std::clamp(percent, kMinZoomPercent, kMaxZoomPercent); }

int ZoomIn(int percent) {
    // The first step strictly above: 100 and 105 both give 110, while 300 finds none and stays.
    const auto next = std::upper_bound(kSteps.begin(), kSteps.end(), ClampZoom(percent));
    return next == kSteps.end() ? kMaxZoomPercent : *next;
}

int ZoomOut(int percent) {
    const auto at = std::lower_bound(kSteps.begin(), kSteps.end(), ClampZoom(percent));
    return at == kSteps.begin() ? kMinZoomPercent : *(at - 1);
}

}  // namespace xyf
