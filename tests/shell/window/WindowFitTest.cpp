/*
 * Checks how a saved window placement is fitted onto the work areas of the monitors present: size
 * is cut to the area, then the position is moved until the window lies inside.
 */
#include "shell/window/WindowFit.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

WindowPlacement At(long left, long top, long width, long height) {
    WindowPlacement p;
    p.left = left;
    p.top = top;
    p.width = width;
    p.height = height;
    p.maximised = false;
    return p;
}

TEST(WindowFitTest, PlacementsOffTheWorkAreaMoveOntoTheNearestMonitor) {
    // One 1280x800 monitor with a 30-px panel at its bottom, and a second one to its right.
    const std::vector<WorkArea> one{{0, 0, 1280, 770}};
    const std::vector<WorkArea> two{{0, 0, 1280, 770}, {1280, 0, 1920, 1050}};
    struct Case {
        const char* what;
        std::vector<WorkArea> areas;
        WindowPlacement saved, expected;
    };
    // The far edges limit the position: 1280 - 800 = 480 on the right and 770 - 600 = 170 at the
    // bottom. A window from 1000 to 1800 has 280 px on the first monitor and 520 on the second, so
    // it moves to 1280. On the second monitor the limit is 1280 + 1920 - 800 = 2400. Without a
    // monitor the placement is returned unchanged.
    const Case cases[] = {
        {"wholly on the work area stays", one, At(40, 30, 800, 600), At(40, 30, 800, 600)},
        {"left on a larger monitor (1800,900)", one, At(1800, 900, 1100, 780), At(180, 0, 1100, 770)},
        {"partly off at the right edge", one, At(900, 100, 800, 600), At(480, 100, 800, 600)},
        {"under the panel", one, At(40, 500, 800, 600), At(40, 170, 800, 600)},
        {"above and left of the screen", one, At(-500, -300, 800, 600), At(0, 0, 800, 600)},
        {"larger than the work area", one, At(0, 0, 1600, 1000), At(0, 0, 1280, 770)},
        {"on the second monitor stays", two, At(1400, 100, 1100, 780), At(1400, 100, 1100, 780)},
        {"across both: the one it covers most", two, At(1000, 100, 800, 600), At(1280, 100, 800, 600)},
        {"off both: the nearest", two, At(3500, 200, 800, 600), At(2400, 200, 800, 600)},
        {"no monitor known", {}, At(1800, 900, 1100, 780), At(1800, 900, 1100, 780)},
    };
    for (const Case& c : cases) EXPECT_EQ(FitOnWorkAreas(c.saved, c.areas), c.expected) << c.what;
}

TEST(WindowFitTest, MaximisedStateIsKept) {
    WindowPlacement p = At(1800, 900, 1100, 780);
    p.maximised = true;
    // The placement is moved and cut here, so the flag has to survive a real change.
    EXPECT_TRUE(FitOnWorkAreas(p, {{0, 0, 1280, 770}}).maximised);
}

}  // namespace
}  // namespace xyf
