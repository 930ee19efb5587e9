#include "catalogue/GamePickerOutline.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

constexpr std::uint32_t kTop = GamePickerOutline::kTop;

// A(0) [a1(1) B(2) [b1(3) b2(4)] a2(5)] top(6) E(7)
GamePickerOutline Sample() {
    return GamePickerOutline({{0, true, "A", ""}, {1, false, "a1", "1"}, {1, true, "B", ""}, {2, false, "b1", "2"},
                              {2, false, "b2", "3"}, {1, false, "a2", "4"}, {0, false, "top", "5"}, {0, true, "E", ""}});
}

TEST(GamePickerOutline, ParentsChildrenAndSiblingsByIndex) {
    const GamePickerOutline outline = Sample();
    struct Case {
        std::uint32_t row, parent, place, children;
    };
    for (const Case& c : {Case{0, kTop, 0, 3}, Case{1, 0, 0, 0}, Case{2, 0, 1, 2}, Case{3, 2, 0, 0}, Case{4, 2, 1, 0},
                          Case{5, 0, 2, 0}, Case{6, kTop, 1, 0}, Case{7, kTop, 2, 0}}) {
        SCOPED_TRACE(outline.Row(c.row).caption);
        EXPECT_EQ(outline.Parent(c.row), c.parent);
        EXPECT_EQ(outline.IndexAmongSiblings(c.row), c.place);
        EXPECT_EQ(outline.ChildCount(c.row), c.children);
        EXPECT_EQ(outline.Child(outline.Parent(c.row), c.place), c.row) << "a row is its parent's child at its place";
    }
    EXPECT_EQ(outline.ChildCount(kTop), 3u);
    EXPECT_EQ(outline.Child(kTop, 1), 6u);
    EXPECT_EQ(outline.Child(kTop, 3), kTop) << "past the last child";
    EXPECT_EQ(outline.Child(1, 0), kTop) << "a game has no children";
    EXPECT_EQ(outline.Sibling(1, +1), 2u);
    EXPECT_EQ(outline.Sibling(2, +1), 5u) << "the next sibling skips the folder's children";
    EXPECT_EQ(outline.Sibling(5, +1), kTop);
    EXPECT_EQ(outline.Sibling(6, -1), 0u);
    EXPECT_EQ(outline.Sibling(0, -1), kTop);
}

TEST(GamePickerOutline, EmptyAndMalformedDepths) {
    const GamePickerOutline empty({});
    EXPECT_EQ(empty.ChildCount(kTop), 0u);
    EXPECT_EQ(empty.Child(kTop, 0), kTop);
    // A row two levels below the one before hangs under the last open row instead of nowhere;
    // a negative depth counts as the top level.
    const GamePickerOutline odd({{0, true, "F", ""}, {3, false, "deep", "d"}, {-2, false, "neg", "n"}});
    EXPECT_EQ(odd.Parent(1), 0u);
    EXPECT_EQ(odd.Parent(2), kTop);
    EXPECT_EQ(odd.ChildCount(kTop), 2u);
}

// Many siblings: every lookup stays by index (the old store took quadratic time here).
TEST(GamePickerOutline, HundredThousandSiblings) {
    std::vector<GamePickerRow> rows(100000, GamePickerRow{0, false, "g", "l"});
    const GamePickerOutline outline(std::move(rows));
    EXPECT_EQ(outline.ChildCount(kTop), 100000u);
    EXPECT_EQ(outline.Child(kTop, 99999), 99999u);
    EXPECT_EQ(outline.IndexAmongSiblings(54321), 54321u);
}

}  // namespace
}  // namespace xyf
