/*
 * Checks the skin's layout arithmetic with plain numbers and no drawing. TestMetrics turns a few
 * bitmap sizes into metrics, from which the functions under test derive rectangles, hit codes and
 * bitmap cells that are compared with values worked out by hand. A 308 x 128 window, the outer
 * size of a 300 x 100 client area, recurs in the frame tests. Hit testing and painting have to
 * place the caption buttons alike, so both are checked against the same cells.
 */
#include "skin/SkinGeometry.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

// A skin with a 24-pixel caption, end slices 4, border 4, caption buttons 20 x 16, grip 10, dialog buttons 75 x 22.
FrameMetrics TestMetrics() {
    // A bitmap holds several cells: 100 x 48 is five columns of 20 by three rows of 16, 75 x 66 is
    // three rows of 22, and the 12-pixel title bar is three slices of 4.
    SkinSizes s{};
    s[kBgTitlebar] = {12, 24};
    s[kFrame] = {28, 4};
    s[kBtnWindow] = {100, 48};
    s[kBgStatusbar] = {20, 22};
    s[kButton] = {75, 66};
    return MetricsFromSizes(s);
}

TEST(FrameGeometry, MetricsAndNonClientSize) {
    FrameMetrics m = TestMetrics();
    EXPECT_EQ(m.captionHeight, 24);
    EXPECT_EQ(m.captionEndSlice, 4);
    EXPECT_EQ(m.borderWidth, 4);
    EXPECT_EQ(m.captionButtonWidth, 20);
    EXPECT_EQ(m.captionButtonHeight, 16);
    EXPECT_EQ(m.gripSize, 10);
    EXPECT_EQ(m.dialogButtonHeight, 22);
    // 308 is 4 + 300 + 4, and 128 is 24 for the caption, 100, and 4 for the bottom border; no
    // border is added above the caption.
    SkinSize outer = DialogOuterSize(m, 300, 100);
    EXPECT_EQ(outer.width, 308);
    EXPECT_EQ(outer.height, 128);
    EXPECT_EQ(ClientRectOf(m, 308, 128, false), (SkinRect{4, 24, 304, 124}));
    // The last argument moves the client top from the caption's 24 up to the border's 4; the other
    // sides stay.
    EXPECT_EQ(ClientRectOf(m, 308, 128, true), (SkinRect{4, 4, 304, 124}));
}

TEST(FrameGeometry, CaptionButtonAtCountsBothEdges) {
    FrameMetrics m = TestMetrics();
    const int W = 308;
    // Button top 4, rows 4..20 inclusive; close spans x 284..304, button 1 264..284, ...
    struct Case {
        int x, y;
        bool dialog;
        int index;
    };
    // Button i covers 304 - 20 * (i + 1) to 304 - 20 * i, both ends included. x 284 lies in
    // buttons 0 and 1, and the lower index wins; x 243 is just past button 2, which ends at 244,
    // so it gives 3.
    const Case cases[] = {
        {304, 10, false, 0}, {284, 10, false, 0},  // shared edge belongs to the button further right
        {283, 10, false, 1}, {264, 10, false, 1},  {263, 10, false, 2}, {243, 10, false, 3},
        {224, 10, false, 3}, {223, 10, false, -1}, {305, 10, false, -1},
        {290, 4, false, 0},  {290, 20, false, 0},  {290, 3, false, -1}, {290, 21, false, -1},
        {290, 10, true, 0},  {270, 10, true, -1},  {250, 10, true, -1},
    };
    for (const auto& c : cases) {
        CaptionHit h = CaptionButtonAt(m, W, c.x, c.y, c.dialog);
        EXPECT_EQ(h.index, c.index) << c.x << "," << c.y << (c.dialog ? " dialog" : "");
    }
    CaptionHit h = CaptionButtonAt(m, W, 250, 10, false);
    EXPECT_EQ(h.buttonTop, 4 + 20);  // the cell width is added, as the menu placement expects
    EXPECT_EQ(h.rightEdge, 304 - 40);
}

TEST(FrameGeometry, HitTestAnswers) {
    FrameMetrics m = TestMetrics();
    const int W = 308, H = 128;
    // setsHot: the window system's own answer did not stand, so the hot button follows.
    struct Case {
        int x, y;
        bool dialog;
        int code;
        bool setsHot;
        int hot;
    };
    // The grip begins past 308 - (10 + 4) = 294, so x 295 is in it and 294 is still client area.
    // At (2, 60) a dialog answers kHtBorder where the other style answers the sizing code kHtLeft.
    const Case cases[] = {
        {290, 10, true, kHtClient, true, 0},         // close button reaches the window's own mouse handling
        {270, 10, true, kHtCaption, true, -1},       // where button 1 would be on a dialog: caption, no hot
        {100, 10, true, kHtCaption, true, -1},
        {100, 60, true, kHtClient, true, -1},
        {300, 120, true, kHtBottomRight, true, -1},  // the grip reaches G + B into the client area
        {295, 115, true, kHtBottomRight, true, -1},
        {294, 115, true, kHtClient, true, -1},
        {2, 60, true, kHtBorder, false, -1},         // border answers stand
        {100, 126, true, kHtBorder, false, -1},
        {2, 60, false, kHtLeft, false, -1},
        {306, 126, false, kHtBottomRight, false, -1},
        {270, 10, false, kHtClient, true, 1},
        {150, 2, false, kHtTop, false, -1},
    };
    for (const auto& c : cases) {
        FrameHit h = FrameHitTest(m, W, H, c.x, c.y, c.dialog, false);
        EXPECT_EQ(h.code, c.code) << c.x << "," << c.y;
        EXPECT_EQ(h.setsHot, c.setsHot) << c.x << "," << c.y;
        if (h.setsHot) {
            EXPECT_EQ(h.button, c.hot) << c.x << "," << c.y;
        }
    }
}

TEST(FrameGeometry, EmptySkinHasNoFrameAndNoButtons) {
    FrameMetrics m = MetricsFromSizes(SkinSizes{});
    EXPECT_EQ(DialogOuterSize(m, 300, 100).width, 300);
    for (int x = 0; x < 300; x += 7)
        for (int y = 0; y < 100; y += 3) {
            FrameHit h = FrameHitTest(m, 300, 100, x, y, false, false);
            EXPECT_EQ(h.button, -1);
            EXPECT_EQ(h.code, kHtClient);
        }
    EXPECT_TRUE(DialogButtonLayout(4, m, 300, 100)[0].bounds.Height() == 0);
}

TEST(FrameGeometry, PaintTargets) {
    FrameMetrics m = TestMetrics();
    auto tiles = FrameTileTargets(m, 308, 128);
    // Side tiles run from the caption's bottom, 24, to 128 - 4 = 124. The tile at the lower right
    // starts one pixel higher, at 123, and the bottom edge is one pixel shorter at both ends: 4 +
    // 1 = 5 to 304 - 1 = 303.
    EXPECT_EQ(tiles[0], (SkinRect{0, 24, 4, 124}));
    EXPECT_EQ(tiles[3], (SkinRect{304, 123, 308, 127}));
    EXPECT_EQ(tiles[5], (SkinRect{5, 124, 303, 128}));
    auto slices = CaptionSliceTargets(m, 308);
    EXPECT_EQ(slices[1], (SkinRect{4, 0, 304, 24}));
    auto dialogCells = CaptionButtonTargets(m, 308, true);
    ASSERT_EQ(dialogCells.size(), 1u);
    EXPECT_EQ(dialogCells[0], (SkinRect{284, 4, 304, 20}));
    auto cells = CaptionButtonTargets(m, 308, false);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[3], (SkinRect{224, 4, 244, 20}));
    // Columns and rows of btn_window.bmp.
    EXPECT_EQ(CaptionButtonColumn(0, false), 4);
    // Button 1 has two columns, chosen by the flag, which is why four buttons need five columns.
    EXPECT_EQ(CaptionButtonColumn(1, false), 2);
    EXPECT_EQ(CaptionButtonColumn(1, true), 3);
    EXPECT_EQ(CaptionButtonColumn(3, false), 0);
    EXPECT_EQ(CaptionButtonRow(0, -1, -1), 0);
    EXPECT_EQ(CaptionButtonRow(0, 0, -1), 1);
    EXPECT_EQ(CaptionButtonRow(0, 0, 0), 2);
    EXPECT_EQ(CaptionButtonRow(0, -1, 0), 0);  // dragged off: pressed but not hot
    EXPECT_EQ(CaptionButtonRow(1, 0, 0), 0);
}

TEST(DialogButtons, LayoutOfEveryKind) {
    FrameMetrics m = TestMetrics();
    auto ok = DialogButtonLayout(0, m, 327, 112);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].caption, "确定");
    EXPECT_EQ(ok[0].result, 1);
    // From the right, 327 - 16 = 311, and 75 less is 236; from the bottom, 112 - 8 = 104, and 22
    // less is 82.
    EXPECT_EQ(ok[0].bounds, (SkinRect{236, 82, 311, 104}));

    auto okCancel = DialogButtonLayout(1, m, 327, 112);
    ASSERT_EQ(okCancel.size(), 2u);
    EXPECT_EQ(okCancel[0].caption, "取消");
    EXPECT_EQ(okCancel[0].result, 2);
    EXPECT_EQ(okCancel[1].caption, "确定");
    EXPECT_EQ(okCancel[1].result, 1);
    // Entry 0 is the rightmost button and the next one goes to its left, so here the right edge is
    // 236 - 8 = 228.
    EXPECT_EQ(okCancel[1].bounds.right, okCancel[0].bounds.left - 8);

    auto yesNo = DialogButtonLayout(4, m, 327, 112);
    ASSERT_EQ(yesNo.size(), 2u);
    EXPECT_EQ(yesNo[0].caption, "否");
    EXPECT_EQ(yesNo[0].result, 7);
    EXPECT_EQ(yesNo[1].caption, "是");
    EXPECT_EQ(yesNo[1].result, 6);
    EXPECT_EQ(yesNo[0].bounds.left - yesNo[1].bounds.right, 8);
    EXPECT_EQ(yesNo[1].bounds.top, yesNo[0].bounds.top);

    for (int kind : {2, 3, 5, -1}) EXPECT_TRUE(DialogButtonLayout(kind, m, 327, 112).empty()) << kind;

    SeparatorLine s = SeparatorOf(m, 319, 112);
    EXPECT_EQ(s.y, 112 - 22 - 18);
    EXPECT_EQ(s.left, 8);
    EXPECT_EQ(s.right, 311);
}

TEST(DialogButtons, IndexAndRow) {
    EXPECT_EQ(SingleItemIndex(75, 22, 0, 0), 0);
    EXPECT_EQ(SingleItemIndex(75, 22, 75, 22), 0);  // both ends count
    EXPECT_EQ(SingleItemIndex(75, 22, 76, 10), -1);
    EXPECT_EQ(SingleItemIndex(75, 22, -1, 10), -1);
    EXPECT_EQ(DialogButtonRow(-1, 0), 0);
    EXPECT_EQ(DialogButtonRow(0, -1), 1);
    EXPECT_EQ(DialogButtonRow(0, 0), 2);
}

TEST(WindowShape, RoundedCornersAndFullMiddle) {
    auto rows = WindowShapeRows(100, 50);
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_GT(rows[0].left, 0);
    EXPECT_LT(rows[0].right, 100);
    // A full row is 0 to 100, so an inset of n on the left pairs with 100 - n on the right.
    EXPECT_EQ(rows[0].left, 100 - rows[0].right);      // symmetric left and right
    EXPECT_EQ(rows[0].left, rows[49].left);            // and top and bottom
    EXPECT_GE(rows[0].left, rows[1].left);
    EXPECT_EQ(rows[25].left, 0);
    EXPECT_EQ(rows[25].right, 100);
    EXPECT_TRUE(WindowShapeRows(0, 0).empty());
    // In a window this small the two insets could cross; a row may be empty but not reversed.
    for (const auto& r : WindowShapeRows(3, 3)) EXPECT_LE(r.left, r.right);
}

}  // namespace
}  // namespace xyf
