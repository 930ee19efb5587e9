#include "shell/bars/TabBarLayout.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

// tab_button.bmp 64 x 96 gives 16 x 24 buttons; the bar is 26 high.
constexpr PixelSize kTabButtonBitmap{64, 96};
constexpr int kBarHeight = 26;

TabBarState LaidOutBar() {
    TabBarState bar;
    LayoutTabBarButtons(bar, kTabButtonBitmap, kBarHeight);
    return bar;
}

TEST(TabBarLayoutTest, ButtonsTakeAQuarterOfTheGridAndTheCloseButtonSitsLower) {
    TabBarState bar = LaidOutBar();
    for (const TabBarButton& b : bar.buttons) {
        EXPECT_EQ(b.width, 16);
        EXPECT_EQ(b.height, 24);
    }
    EXPECT_EQ(bar.buttons[kCloseTabButton].top, 3);
    EXPECT_EQ(bar.buttons[kPreviousTabButton].top, 1);
    EXPECT_EQ(bar.buttons[kExitFullScreenButton].top, 1);
}

TEST(TabBarLayoutTest, PreviousAndNextFollowTheActiveIndex) {
    struct Case {
        int count, active;
        bool previous, next;
    } cases[] = {{0, -1, false, false}, {1, 0, false, false}, {3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false}};
    for (const Case& c : cases) {
        TabBarState bar;
        UpdateTabBarButtons(bar, c.count, c.active);
        EXPECT_EQ(bar.buttons[kPreviousTabButton].enabled, c.previous) << c.count << "/" << c.active;
        EXPECT_EQ(bar.buttons[kNextTabButton].enabled, c.next) << c.count << "/" << c.active;
    }
}

TEST(TabBarLayoutTest, ButtonsStackFromTheRightAndTheExitButtonOnlyInFullScreen) {
    TabBarState bar = LaidOutBar();
    CalcTabBar(bar, {800, kBarHeight}, -1, {});
    EXPECT_EQ(bar.buttons[kNextTabButton].left, 800 - 3 - 16);
    EXPECT_EQ(bar.buttons[kPreviousTabButton].left, 800 - 3 - 32);

    SetFullScreenButtonVisible(bar, true);
    CalcTabBar(bar, {800, kBarHeight}, -1, {});
    EXPECT_EQ(bar.buttons[kExitFullScreenButton].left, 800 - 3 - 16);
    EXPECT_EQ(bar.buttons[kNextTabButton].left, 800 - 3 - 32);
    EXPECT_EQ(bar.buttons[kPreviousTabButton].left, 800 - 3 - 48);
}

std::vector<int> DrawnTabs(const TabBarPaint& p) {
    std::vector<int> out;
    for (const TabPaint& t : p.tabs) out.push_back(t.index);
    return out;
}

TEST(TabBarLayoutTest, ScrollingKeepsTheActiveTabInView) {
    // Previous-tab button at x = 700: bar width 735 less the margin and two 16-pixel buttons.
    TabBarState bar = LaidOutBar();
    const PixelSize client{735, kBarHeight};
    const std::vector<bool> tabs(10, false);

    TabBarPaint p = CalcTabBar(bar, client, 0, tabs);
    ASSERT_EQ(bar.buttons[kPreviousTabButton].left, 700);
    EXPECT_EQ(DrawnTabs(p), (std::vector<int>{0, 1, 2, 3}));

    p = CalcTabBar(bar, client, 8, tabs);
    EXPECT_EQ(bar.firstVisible, 5);
    EXPECT_EQ(DrawnTabs(p), (std::vector<int>{5, 6, 7, 8}));

    // Moving within the shown range leaves it; moving left of it scrolls to the target.
    p = CalcTabBar(bar, client, 6, tabs);
    EXPECT_EQ(bar.firstVisible, 5);
    p = CalcTabBar(bar, client, 2, tabs);
    EXPECT_EQ(bar.firstVisible, 2);
    EXPECT_EQ(DrawnTabs(p), (std::vector<int>{2, 3, 4, 5}));

    // When everything fits, the bar starts at the first tab again.
    p = CalcTabBar(bar, client, 2, std::vector<bool>(3, false));
    EXPECT_EQ(bar.firstVisible, 0);
    // A first visible tab past a shrunken list never points outside it.
    EXPECT_EQ(CalcFirstVisibleTab(9, 2, -1, 100), 0);
}

TEST(TabBarLayoutTest, ActiveTabCarriesTheCloseButtonAndLockedTabsTheLockIcon) {
    TabBarState bar = LaidOutBar();
    TabBarPaint p = CalcTabBar(bar, {800, kBarHeight}, 1, {false, true});
    ASSERT_EQ(p.tabs.size(), 2u);
    ASSERT_TRUE(p.drawButtons);

    const TabPaint& plain = p.tabs[0];
    EXPECT_EQ(plain.bounds, (PixelRect{3, 0, 171, kBarHeight}));
    EXPECT_EQ(plain.faceSlices[0], (PixelRect{3, 0, 8, kBarHeight}));
    EXPECT_EQ(plain.faceSlices[1], (PixelRect{8, 0, 166, kBarHeight}));
    EXPECT_EQ(plain.faceSlices[2], (PixelRect{166, 0, 171, kBarHeight}));
    EXPECT_EQ(plain.text, (PixelRect{9, 3, 165, kBarHeight}));
    EXPECT_TRUE(plain.lockIcon.Empty());

    const TabPaint& active = p.tabs[1];
    EXPECT_TRUE(active.active);
    EXPECT_EQ(active.bounds, (PixelRect{171, 0, 339, kBarHeight}));
    EXPECT_EQ(active.faceSlices[0].left, 170);  // the active face reaches one pixel further left
    EXPECT_EQ(bar.buttons[kCloseTabButton].left, 339 + 1 - 16 - 3);
    EXPECT_EQ(active.lockIcon, RectAt(180, (kBarHeight - 16) / 2 + 2, 16, 16));
    EXPECT_EQ(active.text, (PixelRect{177 + 22, 3, 333 - 16, kBarHeight}));

    EXPECT_FALSE(CalcTabBar(bar, {800, kBarHeight}, -1, {}).drawButtons);
}

TEST(TabBarLayoutTest, ButtonFaceRowFollowsState) {
    TabBarButton b{"x", 2, true, true, 0, 0, 16, 24};
    const int hit = TabBarButtonHitIndex(kNextTabButton);
    EXPECT_EQ(TabBarButtonFace(b, hit, -1, -1), RectAt(32, 0, 16, 24));
    EXPECT_EQ(TabBarButtonFace(b, hit, hit, -1), RectAt(32, 24, 16, 24));
    EXPECT_EQ(TabBarButtonFace(b, hit, hit, hit), RectAt(32, 48, 16, 24));
    EXPECT_EQ(TabBarButtonFace(b, hit, -1, hit), RectAt(32, 0, 16, 24));
    b.enabled = false;
    EXPECT_EQ(TabBarButtonFace(b, hit, hit, hit), RectAt(32, 72, 16, 24));
}

TEST(TabBarLayoutTest, CaptionPutsTheUserNameInBracketsWithoutBlanks) {
    EXPECT_EQ(TabCaption("首页", ""), "首页");
    EXPECT_EQ(TabCaption("游戏", "alice"), "[alice]游戏");
}

TEST(TabBarLayoutTest, HitTestFindsButtonsTabsAndNothingElse) {
    TabBarState bar = LaidOutBar();
    UpdateTabBarButtons(bar, 2, 0);  // previous disabled, next enabled
    TabBarPaint p = CalcTabBar(bar, {800, kBarHeight}, 0, {false, false});
    auto hit = [&](int x, int y) { return TabBarHitTest(bar, p, kBarHeight, 600, x, y); };

    const TabBarButton& next = bar.buttons[kNextTabButton];
    TabBarHit h = hit(next.left + next.width, next.top);  // edges count
    EXPECT_EQ(h.index, -3);
    EXPECT_EQ(h.hint, "下一标签");

    const TabBarButton& prev = bar.buttons[kPreviousTabButton];
    h = hit(prev.left + 1, prev.top + 1);  // disabled: hint without an index
    EXPECT_EQ(h.index, -1);
    EXPECT_EQ(h.hint, "上一标签");

    const TabBarButton& close = bar.buttons[kCloseTabButton];
    EXPECT_EQ(hit(close.left + 2, close.top + 2).index, -5);

    EXPECT_EQ(hit(100, 10).index, 0);
    EXPECT_EQ(hit(200, 10).index, 1);
    EXPECT_EQ(hit(171, 10).index, -1);              // the border between two tabs
    EXPECT_EQ(hit(100, 0).index, -1);               // top row
    EXPECT_EQ(hit(100, kBarHeight - 2).index, -1);  // bottom two rows
    EXPECT_EQ(hit(100, -1).index, -1);
    EXPECT_EQ(hit(400, 10).index, -1);  // empty bar right of the tabs

    // Outside full screen the leave-full-screen button (never laid out, left 0) is not there.
    h = hit(1, 5);
    EXPECT_EQ(h.index, -1);
    EXPECT_EQ(h.hint, "");
    SetFullScreenButtonVisible(bar, true);
    p = CalcTabBar(bar, {800, kBarHeight}, 0, {false, false});
    const TabBarButton& exit = bar.buttons[kExitFullScreenButton];
    EXPECT_EQ(hit(exit.left + 1, exit.top + 1).index, -2);
}

// The speaker mark sits at the right end of the caption, left of the active tab's close button;
// only a press inside it counts as one on the mark, the rest of the tab stays the tab.
TEST(TabBarLayoutTest, SpeakerMarkTakesTheCaptionsRightEndAndIsHitOnlyInside) {
    TabBarState bar = LaidOutBar();
    UpdateTabBarButtons(bar, 3, 1);
    const TabBarPaint p = CalcTabBar(bar, {800, kBarHeight}, 1, {false, false, true},
                                     {AudioMark::kPlaying, AudioMark::kMuted, AudioMark::kNone});
    ASSERT_EQ(p.tabs.size(), 3u);
    const int top = (kBarHeight - kAudioMarkSize) / 2 + 2;
    EXPECT_EQ(p.tabs[0].audioMark, RectAt(165 - 16, top, 16, 16));
    EXPECT_EQ(p.tabs[0].text.right, 165 - 16 - 2);
    // The active tab: left of its close button.
    EXPECT_EQ(p.tabs[1].audioMark, RectAt(333 - 16 - 16, top, 16, 16));
    EXPECT_LE(p.tabs[1].audioMark.right, bar.buttons[kCloseTabButton].left);
    EXPECT_TRUE(p.tabs[2].audioMark.Empty());
    EXPECT_EQ(p.tabs[2].text.right, 501) << "no mark, the caption keeps its width";

    struct Case {
        int x, y;
        int index;
        bool onMark;
        const char* hint;
    } cases[] = {
        {149, top, 0, true, "静音"},            // top left corner of a playing tab's mark
        {164, top + 15, 0, true, "静音"},       // bottom right corner
        {165, top + 8, 0, false, ""},           // just right of it
        {148, top + 8, 0, false, ""},           // just left of it
        {156, top - 1, 0, false, ""},           // just above it
        {301 + 8, top + 8, 1, true, "取消静音"},  // a muted tab's mark unmutes
        {501 - 8, top + 8, 2, false, ""},   // where a mark would be on a silent tab
    };
    for (const Case& c : cases) {
        const TabBarHit h = TabBarHitTest(bar, p, kBarHeight, 600, c.x, c.y);
        EXPECT_EQ(h.index, c.index) << c.x << "," << c.y;
        EXPECT_EQ(h.onAudioMark, c.onMark) << c.x << "," << c.y;
        EXPECT_EQ(h.hint, c.hint) << c.x << "," << c.y;
    }
}

TEST(TabBarLayoutTest, TabsThatDoNotFitAreNotHit) {
    // Only 3 of 5 tabs fit left of the previous-tab button at 570; the space between the
    // third tab and the buttons is empty bar.
    TabBarState bar = LaidOutBar();
    TabBarPaint p = CalcTabBar(bar, {605, kBarHeight}, 0, std::vector<bool>(5, false));
    ASSERT_EQ(bar.buttons[kPreviousTabButton].left, 570);
    ASSERT_EQ(DrawnTabs(p), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(TabBarHitTest(bar, p, kBarHeight, 600, 560, 10).index, -1);
}

}  // namespace
}  // namespace xyf
