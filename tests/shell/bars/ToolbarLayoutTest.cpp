#include "shell/bars/ToolbarLayout.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

// bg_button.bmp 18 x 30 (frames of 9, slices of 3), btn_main.bmp 24 high, toolbar 40 high,
// captions 12 pixels per character, banner 477 wide.
constexpr int kBannerWidth = 477;
const ToolBarPaintInput kPaint{{18, 30}, 24, -1, -1};

int CharWidths(const std::string& text) {
    int chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars * 12;
}

ToolButtonTable LaidOut() {
    ToolButtonTable t = InitialToolButtons();
    LayoutToolButtons(t, 30, 40, CharWidths);
    return t;
}

TEST(ToolbarLayoutTest, LayoutSizesEveryKindOfRow) {
    ToolButtonTable t = LaidOut();
    // Home: square + caption + 6; separators 9; split buttons + 13; the account button both.
    const int widths[] = {60, 30, 30, 9, 30, 43, 9, 73, 30, 30, 15};
    const int lefts[] = {9, 69, 99, 129, 138, 168, 211, 220, 293, 323, 353};
    for (int i = 0; i < kToolButtonCount; ++i) {
        EXPECT_EQ(t[i].Width, widths[i]) << i;
        EXPECT_EQ(t[i].Left, lefts[i]) << i;
        EXPECT_EQ(t[i].Top, 5) << i;
        EXPECT_EQ(t[i].Height, 30) << i;
        EXPECT_EQ(t[i].OnMainBar, i != kToolOverflow) << i;
    }
}

std::vector<int> RowsOn(const std::vector<ToolButtonPaint>& p) {
    std::vector<int> rows;
    for (const ToolButtonPaint& b : p) rows.push_back(b.row);
    return rows;
}

TEST(ToolbarLayoutTest, FittingMovesRowsThatDoNotFitLeftOfTheBanner) {
    ToolButtonTable t = LaidOut();
    // 847: the full-screen button ends at 353, just left of banner left 369 less 15.
    EXPECT_EQ(FitToolButtons(t, 847, kBannerWidth), 369);
    for (int i = 0; i <= kToolFullScreen; ++i) EXPECT_TRUE(t[i].OnMainBar) << i;
    EXPECT_FALSE(t[kToolOverflow].OnMainBar);
    EXPECT_EQ(RowsOn(CalcToolBarPaint(t, ToolBarId::kMain, kPaint)),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    FitToolButtons(t, 846, kBannerWidth);
    EXPECT_FALSE(t[kToolFullScreen].OnMainBar);
    EXPECT_TRUE(t[kToolOptions].OnMainBar);
    EXPECT_TRUE(t[kToolOverflow].OnMainBar);

    FitToolButtons(t, 800, kBannerWidth);
    auto main = CalcToolBarPaint(t, ToolBarId::kMain, kPaint);
    EXPECT_EQ(RowsOn(main), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 10}));
    EXPECT_EQ(t[kToolOverflow].Left, 293);

    // The overflow bar lists the hidden rows in order from 9 pixels in, never the overflow
    // button, and sits centred under it.
    OverflowBarPlace place = CalcOverflowBar(t, 0);
    EXPECT_EQ(place.width, 18 + 30 + 30);
    EXPECT_EQ(place.left, 293 - (78 - 15) / 2);
    EXPECT_EQ(place.top, 5 + 30);
    auto overflow = CalcToolBarPaint(t, ToolBarId::kOverflow, kPaint);
    EXPECT_EQ(RowsOn(overflow), (std::vector<int>{8, 9}));
    EXPECT_EQ(t[kToolOptions].Left, 9);
    EXPECT_EQ(t[kToolFullScreen].Left, 39);

    // Fitting after that still goes by the main-bar positions, not the overflow bar's.
    FitToolButtons(t, 846, kBannerWidth);
    EXPECT_TRUE(t[kToolOptions].OnMainBar);
    EXPECT_FALSE(t[kToolFullScreen].OnMainBar);
}

TEST(ToolbarLayoutTest, HitTestReportsEnabledButtonsAndTheDropDownPart) {
    ToolButtonTable t = LaidOut();
    FitToolButtons(t, 1000, kBannerWidth);
    CalcToolBarPaint(t, ToolBarId::kMain, kPaint);

    ToolBarHit h = ToolBarHitTest(t, ToolBarId::kMain, 80, 10);  // "后退", disabled at start
    EXPECT_EQ(h.index, -1);
    EXPECT_EQ(h.hint, "后退");
    h = ToolBarHitTest(t, ToolBarId::kMain, 130, 10);  // separator
    EXPECT_EQ(h.index, -1);
    EXPECT_EQ(h.hint, "");
    EXPECT_EQ(ToolBarHitTest(t, ToolBarId::kMain, 20, 4).index, -1);   // above the buttons
    EXPECT_EQ(ToolBarHitTest(t, ToolBarId::kMain, 20, 35).index, -1);  // bottom is exclusive
    EXPECT_EQ(ToolBarHitTest(t, ToolBarId::kMain, 20, 34).index, kToolHome);

    h = ToolBarHitTest(t, ToolBarId::kMain, 199, 10);  // "刷新" 168..211: main part up to 199
    EXPECT_EQ(h.index, kToolRefresh);
    EXPECT_FALSE(t[kToolRefresh].DropDownHit);
    EXPECT_EQ(ToolButtonDropDown(t, kToolRefresh).menu, ToolMenu::kNone);

    h = ToolBarHitTest(t, ToolBarId::kMain, 200, 10);
    EXPECT_EQ(h.index, kToolRefresh);
    EXPECT_TRUE(t[kToolRefresh].DropDownHit);
    ToolDropDown d = ToolButtonDropDown(t, kToolRefresh);
    EXPECT_EQ(d.menu, ToolMenu::kRefresh);
    EXPECT_EQ(d.x, 168);
    EXPECT_EQ(d.y, 36);
    // Releasing after the arrow's menu runs no refresh; a release on the main part does.
    EXPECT_EQ(ToolButtonRelease(t, kToolRefresh).action, ToolAction::kNone);
    ToolBarHitTest(t, ToolBarId::kMain, 180, 10);
    EXPECT_EQ(ToolButtonRelease(t, kToolRefresh).command, HostCommand::kRefreshNow);

    EXPECT_TRUE(SetNavigationButtons(t, true, false));
    EXPECT_EQ(ToolBarHitTest(t, ToolBarId::kMain, 80, 10).index, kToolBack);
    EXPECT_FALSE(SetNavigationButtons(t, true, false));
}

TEST(ToolbarLayoutTest, PaintPlacesFramesIconsArrowAndCaptions) {
    ToolButtonTable t = LaidOut();
    FitToolButtons(t, 1000, kBannerWidth);
    t[kToolRefresh].DropDownHit = true;
    ToolBarPaintInput in = kPaint;
    in.overIndex = in.downIndex = kToolRefresh;
    auto paint = CalcToolBarPaint(t, ToolBarId::kMain, in);

    const ToolButtonPaint& refresh = paint[kToolRefresh];
    ASSERT_EQ(refresh.frame.size(), 6u);
    // Main part in the hover half, drop-down part in the pressed half.
    EXPECT_EQ(refresh.frame[0], (BitmapCopy{{0, 0, 3, 30}, {168, 5, 171, 35}}));
    EXPECT_EQ(refresh.frame[1].dest, (PixelRect{171, 5, 195, 35}));
    EXPECT_EQ(refresh.frame[2].dest, (PixelRect{195, 5, 198, 35}));
    EXPECT_EQ(refresh.frame[3], (BitmapCopy{{9, 0, 12, 30}, {199, 5, 202, 35}}));
    EXPECT_EQ(refresh.frame[5], (BitmapCopy{{15, 0, 18, 30}, {208, 5, 211, 35}}));
    // The icon does not move while the arrow part is pressed; the arrow never moves.
    EXPECT_EQ(refresh.icon, (BitmapCopy{RectAt(4 * 24, 0, 24, 24), RectAt(171, 8, 24, 24)}));
    ASSERT_TRUE(refresh.arrow);
    EXPECT_EQ(*refresh.arrow, (BitmapCopy{RectAt(9 * 24, 0, 12, 24), RectAt(199, 8, 12, 24)}));
    EXPECT_FALSE(refresh.caption);
    EXPECT_TRUE(paint[kToolHome].frame.empty());

    // Pressing the main part moves the icon by one pixel and uses the pressed frame.
    t[kToolRefresh].DropDownHit = false;
    paint = CalcToolBarPaint(t, ToolBarId::kMain, in);
    EXPECT_EQ(paint[kToolRefresh].icon.dest, RectAt(172, 9, 24, 24));
    EXPECT_EQ(paint[kToolRefresh].frame[0].source, (PixelRect{9, 0, 12, 30}));
    EXPECT_EQ(paint[kToolRefresh].frame[3].source, (PixelRect{0, 0, 3, 30}));

    // Captions: right edge 6 in, 18 in for the split "帐号"; separators draw cell 8 flush left.
    EXPECT_EQ(*paint[kToolHome].caption, (PixelRect{9, 7, 63, 35}));
    EXPECT_EQ(*paint[kToolAccounts].caption, (PixelRect{220, 7, 275, 35}));
    EXPECT_EQ(paint[3].icon, (BitmapCopy{RectAt(8 * 24, 0, 24, 24), RectAt(129, 8, 24, 24)}));
    EXPECT_FALSE(paint[kToolBack].enabled);
}

TEST(ToolbarLayoutTest, ReleasedRowsMapToTheirActions) {
    EXPECT_EQ(ToolButtonCommand(kToolHome).action, ToolAction::kHome);
    EXPECT_EQ(ToolButtonCommand(kToolBack).command, HostCommand::kBack);
    EXPECT_EQ(ToolButtonCommand(kToolForward).command, HostCommand::kForward);
    EXPECT_EQ(ToolButtonCommand(kToolStop).command, HostCommand::kStop);
    EXPECT_EQ(ToolButtonCommand(kToolRefresh).command, HostCommand::kRefreshNow);
    EXPECT_EQ(ToolButtonCommand(kToolAccounts).action, ToolAction::kAccountManager);
    EXPECT_EQ(ToolButtonCommand(kToolOptions).action, ToolAction::kOptions);
    EXPECT_EQ(ToolButtonCommand(kToolFullScreen).action, ToolAction::kFullScreen);
    EXPECT_EQ(ToolButtonCommand(kToolOverflow).action, ToolAction::kOpenOverflow);
    for (int row : {-1, 3, 6}) EXPECT_EQ(ToolButtonCommand(row).action, ToolAction::kNone) << row;
}

TEST(ToolbarLayoutTest, OverflowBarClosesOnAClickOutsideItsButtons) {
    OverflowBarState s;
    s.Open();
    s.Tick(false, -1);  // no mouse button down: nothing changes
    EXPECT_TRUE(s.Visible());
    EXPECT_TRUE(s.TimerRunning());
    s.Tick(true, 0);  // pressed on one of its buttons: stays for the release
    EXPECT_TRUE(s.Visible());
    EXPECT_FALSE(s.TimerRunning());
    s.Close();
    EXPECT_FALSE(s.Visible());

    s.Open();
    s.Tick(true, -1);
    EXPECT_FALSE(s.Visible());
    EXPECT_FALSE(s.TimerRunning());
}

}  // namespace
}  // namespace xyf
