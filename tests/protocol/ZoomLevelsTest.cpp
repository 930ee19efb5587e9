#include "protocol/ZoomLevels.h"

#include <gtest/gtest.h>

#include <vector>

namespace xyf {
namespace {

TEST(ZoomLevels, StepThroughTheBrowserLevelsAndStopAtTheEnds) {
    const std::vector<int> steps{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
    int level = 100;
    std::vector<int> up{level};
    while (level != 300) up.push_back(level = ZoomIn(level));
    EXPECT_EQ(up, (std::vector<int>{100, 110, 125, 150, 175, 200, 250, 300}));
    EXPECT_EQ(ZoomIn(300), 300);
    std::vector<int> down{level};
    while (level != 50) down.push_back(level = ZoomOut(level));
    EXPECT_EQ(down, std::vector<int>(steps.rbegin(), steps.rend()));
    EXPECT_EQ(ZoomOut(50), 50);
}

TEST(ZoomLevels, LevelsBetweenStepsAndOutOfRangeGoToTheNearestStepThatWay) {
    struct Case {
        int from, in, out;
    } cases[] = {
        {105, 110, 100}, {60, 67, 50}, {299, 300, 250}, {10, 67, 50}, {1000, 300, 250}, {-5, 67, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomIn(c.from), c.in) << c.from;
        EXPECT_EQ(ZoomOut(c.from), c.out) << c.from;
    }
    EXPECT_EQ(ClampZoom(20), 50);
    EXPECT_EQ(ClampZoom(400), 300);
    EXPECT_EQ(ClampZoom(133), 133);
}

}  // namespace
}  // namespace xyf
