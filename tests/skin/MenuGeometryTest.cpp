/*
 * Checks the size and inner layout of a menu item as rectangles, without drawing. A MenuItemState
 * and the item's bounds go in, and a MenuItemPaint comes out whose highlight and separator are
 * empty when there is nothing to paint for them. Text width and bitmap height are passed as
 * numbers, so no font or skin is needed.
 */
#include "skin/MenuGeometry.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

// bg_menuitem.bmp 24 high, images 16 x 16.
constexpr int kItemH = 24;

TEST(MenuGeometry, MeasureSeparatorAndItem) {
    EXPECT_EQ(MeasureMenuItem(true, 0, kItemH).height, 8);
    EXPECT_EQ(MeasureMenuItem(false, 60, kItemH).height, kItemH);
    // The 60 of the text plus a fixed 32.
    EXPECT_EQ(MeasureMenuItem(false, 60, kItemH).width, 92);
    // An empty skin: items of no height, separators keep theirs.
    EXPECT_EQ(MeasureMenuItem(false, 60, 0).height, 0);
    EXPECT_EQ(MeasureMenuItem(true, 0, 0).height, 8);
}

TEST(MenuGeometry, SeparatorIsFaceColumnAndOneLineOnly) {
    MenuItemState s;
    s.separator = true;
    s.selected = true;
    // Selected and checked are set to show that a separator ignores both: no highlight and no
    // image come out.
    s.checked = true;
    const MenuItemPaint p = LayOutMenuItem(s, {10, 40, 110, 48}, kItemH);
    EXPECT_EQ(p.face, (SkinRect{10, 40, 110, 48}));
    EXPECT_EQ(p.iconColumn, (SkinRect{10, 40, 32, 48}));
    // Stops the test if there is no line, as the next check dereferences it.
    ASSERT_TRUE(p.separator);
    // At the vertical middle, from 24 right of the left edge to 2 left of the right edge.
    EXPECT_EQ(*p.separator, (SkinRect{34, 44, 108, 45}));
    EXPECT_FALSE(p.highlight);
    EXPECT_EQ(p.image, -1);
    // Odd heights drop the fraction.
    EXPECT_EQ(LayOutMenuItem(s, {0, 0, 50, 9}, kItemH).separator->top, 4);
}

TEST(MenuGeometry, HighlightImageAndTextByState) {
    struct Case {
        const char* name;
        bool selected, enabled, checked;
        int image;
        bool highlight;
        int drawn;
        bool imageDisabled, grey;
    };
    // Disabling wins over selection, and the check image, 8, wins over the item's own: image 4
    // with checked set draws 8.
    const Case cases[] = {
        {"plain", false, true, false, -1, false, -1, false, false},
        {"selected", true, true, false, -1, true, -1, false, false},
        {"selected but disabled: no highlight", true, false, false, -1, false, -1, false, true},
        {"own image", false, true, false, 6, false, 6, false, false},
        {"image 0 counts", false, true, false, 0, false, 0, false, false},
        {"checked shows the check image", true, true, true, 4, true, 8, false, false},
        {"checked without an image", false, true, true, -1, false, 8, false, false},
        {"disabled image", false, false, false, 7, false, 7, true, true},
    };
    for (const Case& c : cases) {
        MenuItemState s;
        s.selected = c.selected;
        s.enabled = c.enabled;
        s.checked = c.checked;
        s.image = c.image;
        const MenuItemPaint p = LayOutMenuItem(s, {0, 24, 120, 48}, kItemH);
        EXPECT_EQ(p.highlight.has_value(), c.highlight) << c.name;
        if (p.highlight) {
            EXPECT_EQ(*p.highlight, (SkinRect{0, 24, 120, 48})) << c.name;
        }
        EXPECT_FALSE(p.separator) << c.name;
        EXPECT_EQ(p.image, c.drawn) << c.name;
        // A position counts just when an image is drawn. Left 3 centres 16 pixels in the 22-wide
        // icon column; top is 24 + 4 = 28.
        if (p.image >= 0) {
            EXPECT_EQ(p.imageLeft, 3) << c.name;
            EXPECT_EQ(p.imageTop, 24 + (kItemH - 16) / 2) << c.name;
            EXPECT_EQ(p.imageDisabled, c.imageDisabled) << c.name;
        }
        EXPECT_EQ(p.text, (SkinRect{25, 24, 120, 48})) << c.name;
        EXPECT_EQ(p.textGrey, c.grey) << c.name;
    }
}

TEST(MenuGeometry, ImageTopFollowsTheBitmapNotTheItem) {
    // An item taller than bg_menuitem.bmp (a platform that gave it more room) keeps the image
    // where the bitmap's height puts it.
    MenuItemState s;
    s.image = 2;
    const MenuItemPaint p = LayOutMenuItem(s, {0, 100, 80, 140}, 20, 12);
    // The offset is (20 - 12) / 2 = 4. Centred in the 40-pixel item the image would be at 114.
    EXPECT_EQ(p.imageTop, 104);
}

}  // namespace
}  // namespace xyf
