/*
 * Checks that presses are paired into double-clicks by their time and distance from the previous
 * press.
 */
#include "skin/ClickPairing.h"

#include <gtest/gtest.h>

#include <vector>

namespace xyf {
namespace {

struct Press {
    std::uint32_t time;
    int x, y;
};

// One pairing object sees the whole sequence, with limits of 400 ms and 5 px.
std::vector<bool> Pair(const std::vector<Press>& presses) {
    ClickPairing pairing(400, 5);
    std::vector<bool> out;
    for (const Press& p : presses) out.push_back(pairing.Press(p.time, p.x, p.y));
    return out;
}

TEST(ClickPairingTest, EverySecondQuickPressIsADoubleClick) {
    struct Case {
        const char* what;
        std::vector<Press> presses;
        std::vector<bool> expected;
    };
    // A completed pair is used up, so the third quick press starts afresh. A press that misses a
    // limit, 401 ms later or 6 px away, becomes the first of a new pair. Across the wrap,
    // 0xFFFFFFF0 to 40 is 56 ms.
    const Case cases[] = {
        {"a double-click", {{1000, 10, 10}, {1080, 10, 10}}, {false, true}},
        {"two double-clicks 716 ms apart (a triple-click to GDK)",
         {{1000, 10, 10}, {1080, 10, 10}, {1796, 10, 10}, {1876, 10, 10}},
         {false, true, false, true}},
        {"four quick presses are two pairs", {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {150, 0, 0}},
         {false, true, false, true}},
        {"too slow: the second press starts a new pair", {{1000, 10, 10}, {1401, 10, 10}, {1500, 10, 10}},
         {false, false, true}},
        {"too far apart", {{1000, 10, 10}, {1080, 16, 10}, {1160, 16, 14}}, {false, false, true}},
        {"the server clock wraps", {{0xFFFFFFF0u, 3, 3}, {40, 3, 3}}, {false, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pair(c.presses), c.expected) << c.what;
}

TEST(ClickPairingTest, APressElsewhereBreaksAPair) {
    ClickPairing pairing(400, 5);
    EXPECT_FALSE(pairing.Press(1000, 10, 10));
    // Without this the press 50 ms later would complete the pair; now it starts one, which the
    // press at 1100 completes.
    pairing.Forget();
    EXPECT_FALSE(pairing.Press(1050, 10, 10));
    EXPECT_TRUE(pairing.Press(1100, 10, 10));
}

}  // namespace
}  // namespace xyf
