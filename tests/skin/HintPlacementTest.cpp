/*
 * Checks where a 40 x 22 hint goes for a pointer position, near the middle and at the monitor's
 * edges.
 */
#include "skin/HintPlacement.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

TEST(HintPlacementTest, HintsStayInsideTheMonitor) {
    const SkinRect monitor{0, 0, 1280, 800};
    struct Case {
        const char* what;
        int px, py;
        HintPoint expected;
    };
    // In the corner, 1279 + 40 passes 1280, so x becomes 1240; 799 + 20 + 22 passes 800, so y
    // becomes 773.
    const Case cases[] = {
        {"room below and right: 20 px under the pointer", 600, 300, {600, 320}},
        {"the close button of a maximised window", 1270, 10, {1280 - 40, 30}},
        {"at the bottom: above the pointer", 600, 795, {600, 795 - 4 - 22}},
        {"bottom right corner", 1279, 799, {1280 - 40, 799 - 4 - 22}},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceHint(c.px, c.py, 40, 22, monitor), c.expected) << c.what;
    // A second monitor to the right: clamped to its own edges.
    EXPECT_EQ(PlaceHint(2550, 10, 40, 22, {1280, 0, 2560, 1024}), (HintPoint{2520, 30}));
}

}  // namespace
}  // namespace xyf
