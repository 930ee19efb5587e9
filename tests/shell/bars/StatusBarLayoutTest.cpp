/*
 * Checks the status bar's pixel arithmetic with fixed bitmap and bar sizes, so each expected
 * rectangle can be worked out by hand. CalcStatusBar gives the background, text and optional
 * progress track, StatusBarRegion and WindowCorner split off the corner, and CanResize accepts or
 * refuses a window size.
 */
#include "shell/bars/StatusBarLayout.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

// bg_statusbar.bmp 40 x 22, progressbar.bmp 32 x 10 (slices of 8), bar 1000 x 22.
constexpr PixelSize kStatusBitmap{40, 22};
constexpr PixelSize kProgressBitmap{32, 10};
constexpr PixelSize kBar{1000, 22};

TEST(StatusBarLayoutTest, NoProgressLeavesTheTextTheWholeWidth) {
    StatusBarPaint p = CalcStatusBar(kBar, kStatusBitmap, kProgressBitmap, 0);
    EXPECT_FALSE(p.track);
    EXPECT_EQ(p.text, (PixelRect{3, 2, 960, 22}));
    // The left half of the 40 pixel bitmap is stretched over the bar; the right half is the corner
    // with the grip.
    EXPECT_EQ(p.background, (BitmapCopy{{0, 0, 20, 22}, {0, 0, 1000, 22}}));
    EXPECT_FALSE(CalcStatusBar(kBar, kStatusBitmap, kProgressBitmap, -5).track);
}

TEST(StatusBarLayoutTest, ProgressDrawsTheTrackAndFillsUpToTheRightCap) {
    StatusBarPaint p = CalcStatusBar(kBar, kStatusBitmap, kProgressBitmap, 50);
    ASSERT_TRUE(p.track);
    // Centred, then 2 lower: 6 + 2 = 8, so the track covers rows 8 to 18.
    const int top = (22 - 10) / 2 + 2;
    EXPECT_EQ(p.track->leftCap, (BitmapCopy{{0, 0, 8, 10}, RectAt(760, top, 8, 10)}));
    EXPECT_EQ(p.track->middle, (BitmapCopy{{8, 0, 16, 10}, {768, top, 960, top + 10}}));
    EXPECT_EQ(p.track->rightCap, (BitmapCopy{{16, 0, 24, 10}, RectAt(960, top, 8, 10)}));
    EXPECT_EQ(p.track->fill, (BitmapCopy{{24, 0, 32, 10}, RectAt(768, top, 50, 10)}));
    EXPECT_EQ(p.text.right, 960 - 206);

    // One unit of progress is one pixel from 768 on: 50 ends at 818, and 200 at 968, the outer
    // edge of the right cap.
    EXPECT_EQ(CalcStatusBar(kBar, kStatusBitmap, kProgressBitmap, 200).track->fill.dest.right, 968);
    // A host that reports past the end does not draw past the track.
    EXPECT_EQ(CalcStatusBar(kBar, kStatusBitmap, kProgressBitmap, 5000).track->fill.dest.right, 968);
}

TEST(StatusBarLayoutTest, CornerShowsTheGripOnlyInTheNormalState) {
    // The corner takes half the bitmap's width: 1000 - 20 = 980.
    EXPECT_EQ(StatusBarRegion(kBar, kStatusBitmap), (PixelRect{0, 0, 980, 22}));
    const PixelRect bounds{0, 578, 1000, 600};
    EXPECT_EQ(WindowCorner(bounds, kStatusBitmap, WindowShowState::kNormal),
              (BitmapCopy{{20, 0, 40, 22}, {980, 578, 1000, 600}}));
    EXPECT_EQ(WindowCorner(bounds, kStatusBitmap, WindowShowState::kMaximized).source, (PixelRect{0, 0, 20, 22}));
}

TEST(StatusBarLayoutTest, MinimumSizeAndScreenHeight) {
    struct Case {
        int w, h;
        bool accept;
        int outH;
    } cases[] = {
        {789, 600, false, 600}, {800, 549, false, 549}, {790, 550, true, 550},
        {1024, 768, true, 768},  // the screen's own height is kept
        {1024, 800, true, 760},  // taller than the screen: less the 40 pixels of panels
    };
    for (const Case& c : cases) {
        // With a screen 768 high and 728 without panels, 800 becomes 800 - (768 - 728) = 760.
        ResizeDecision d = CanResize(c.w, c.h, 768, 728);
        EXPECT_EQ(d.accept, c.accept) << c.w << "x" << c.h;
        // A refused size has its width and height left unchecked, so outH has no effect in those
        // rows.
        if (d.accept) {
            EXPECT_EQ(d.height, c.outH) << c.w << "x" << c.h;
            EXPECT_EQ(d.width, c.w);
        }
    }
}

}  // namespace
}  // namespace xyf
