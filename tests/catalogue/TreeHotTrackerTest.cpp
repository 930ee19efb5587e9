/*
 * Turns pointer positions over the tree into a row index, a range of rows to paint, and a hot row
 * with its button. Both tests use rows 20 pixels high and chosen scroll offsets, so each expected
 * value can be worked out by hand. The second test keeps one tracker through its steps, so every
 * Move is judged against the row the one before it left hot.
 */
#include "catalogue/TreeHotTracker.h"

#include "SideBarFixture.h"

namespace xyf {
namespace {

using test::SideBarFixture;

TEST_F(SideBarFixture, ViewportFindsRowsFromScrollOffset) {
    tree.Expand(Find("休闲"));  // 9 visible rows
    struct Case {
        int scroll, y;
        std::optional<std::size_t> index;
    } cases[] = {
        {0, 0, 0},  {0, 19, 0},   {0, 20, 1},   {40, 0, 2}, {40, 139, 8},
        {0, 180, {}}, {0, -1, {}}, {30, -31, {}}, {30, -30, 0},
    };
    // The index is (scroll + y) / 20: scroll 40 and y 139 give 179 / 20 = 8, the last of the nine
    // rows, though y lies below the viewport height of 100. A sum of 180 or of -1 finds no row.
    for (const Case& c : cases) {
        TreeViewport v{20, c.scroll, 100};
        EXPECT_EQ(v.IndexAt(tree, c.y), c.index) << c.scroll << " " << c.y;
    }
    struct SliceCase {
        int scroll, height;
        std::size_t first, last;
    } slices[] = {{0, 100, 0, 5}, {10, 100, 0, 6}, {100, 100, 5, 9}, {500, 100, 9, 9}, {0, 0, 0, 0}};
    // The last index is one past the end and counts a partly shown row: scroll 10 and height 100
    // end at pixel 110, so last is 6. Scrolled beyond the rows, both clamp to 9.
    for (const SliceCase& c : slices) {
        const TreeViewport::Slice s = TreeViewport{20, c.scroll, c.height}.PaintSlice(tree);
        EXPECT_EQ(s.first, c.first) << c.scroll;
        EXPECT_EQ(s.last, c.last) << c.scroll;
    }
}

TEST_F(SideBarFixture, HotButtonShowsOverGamesNotUnderMyGames) {
    lists.AddMyGame("http://demo/direct", false);
    tree.Expand(tree.MyGamesRow());
    // Rows: 0 recent, 1 my games, 2 its entry, 3 休闲, 4 直达 ...
    const TreeViewport v{20, 10, 200};
    TreeHotTracker hot;
    struct Case {
        int y;
        const char* caption;
        bool button;
    } cases[] = {{75, "直达", true}, {35, "http://demo/direct", false}, {15, "我的游戏", false}, {55, "休闲", false}};
    for (const Case& c : cases) {
        EXPECT_TRUE(hot.Move(tree, v, c.y)) << c.caption;
        EXPECT_EQ(tree.Caption(hot.Hot(tree)), c.caption);
        EXPECT_TRUE(hot.Polling());
        // For y 75 the row is (10 + 75) / 20 = 4, whose top lies at 4 * 20 - 10 = 70; the left
        // edge is 200 - 20 = 180.
        const auto place = hot.HotButton(tree, v, 200, 20);
        ASSERT_EQ(place.has_value(), c.button) << c.caption;
        if (place) {
            EXPECT_EQ(place->left, 180);
            EXPECT_EQ(place->top, 70);
        }
    }
    EXPECT_FALSE(hot.Move(tree, v, 56)) << "same row: no repaint";
    EXPECT_TRUE(hot.Move(tree, v, 1000));
    EXPECT_FALSE(hot.Polling()) << "nothing hot: the poll stops";

    // The hot row deleted under the pointer never comes back as hot.
    hot.Move(tree, v, 35);
    const RowId entry = hot.Hot(tree);
    lists.RemoveListEntry(tree.Node(entry));
    EXPECT_FALSE(tree.Valid(hot.Hot(tree)));
    EXPECT_FALSE(hot.HotButton(tree, v, 200, 20));
}

}  // namespace
}  // namespace xyf
