#include "skin/ClickPairing.h"

#include <cstdlib>

namespace xyf {

bool ClickPairing::Press(std::uint32_t time, int x, int y) {
    // Unsigned difference: X server times wrap after 49 days.
    const bool pairs = pending_ && time - time_ <= timeMs_ && std::abs(x - x_) <= distance_ &&
                       std::abs(y - y_) <= distance_;
    pending_ = !pairs;
    time_ = time;
    x_ = x;
    y_ = y;
    return pairs;
}

}  // namespace xyf
