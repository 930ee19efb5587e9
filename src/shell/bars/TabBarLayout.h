#pragma once
#include "shell/bars/BarGeometry.h"

#include <array>
#include <string>
#include <vector>

// Geometry and hit testing of the tab bar, computed from the skin's bitmap sizes.
namespace xyf {

inline constexpr int kTabWidth = 168;
inline constexpr int kTabBarMargin = 3;      // first tab's left, space right of the last button
inline constexpr int kTabEdgeSlice = 5;      // tab_active.bmp / tab_unactive.bmp end slices
inline constexpr int kTabIconSize = 16;      // ico_1.bmp cells
inline constexpr int kLockIconImage = 4;
inline constexpr int kProtectIconImage = 5;
inline constexpr int kAudioMarkSize = 16;    // the speaker mark, drawn in the skin's text colour
inline constexpr const char* kMuteHint = "静音";
inline constexpr const char* kUnmuteHint = "取消静音";

// The speaker mark of a tab: none, sound playing, or muted.
enum class AudioMark { kNone, kPlaying, kMuted };

enum TabBarButtonId { kCloseTabButton = 0, kPreviousTabButton = 1, kNextTabButton = 2, kExitFullScreenButton = 3 };

// The index the tab bar reports for a button: -5 (close tab) to -2 (leave full screen).
constexpr int TabBarButtonHitIndex(int button) { return button - 5; }

struct TabBarButton {
    const char* hint;
    int imageColumn;
    bool enabled;
    bool visible;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The tab bar's own state, kept by the window between paints: the four buttons and the
// leftmost tab drawn.
struct TabBarState {
    std::array<TabBarButton, 4> buttons{{
        {"关闭标签", 0, true, true},
        {"上一标签", 1, false, true},
        {"下一标签", 2, false, true},
        {"退出全屏", 3, true, false},
    }};
    int firstVisible = 0;
};

// Button sizes from tab_button.bmp (a 4 x 4 grid) and the bar's height; the close button sits
// two pixels lower than the others.
void LayoutTabBarButtons(TabBarState& bar, PixelSize tabButtonBitmap, int tabBarHeight);

// Previous is enabled when there is a tab before the active one, next when there is one after.
void UpdateTabBarButtons(TabBarState& bar, int tabCount, int activeIndex);

// The leave-full-screen button shows exactly while full screen is on.
void SetFullScreenButtonVisible(TabBarState& bar, bool fullScreen);

// Leftmost tab to draw so that the active tab stays in view. `limit` is the left edge of the
// previous-tab button: tabs are drawn from x = 3 up to it.
int CalcFirstVisibleTab(int firstVisible, int tabCount, int activeIndex, int limit);

// One tab as drawn.
struct TabPaint {
    int index = 0;
    bool active = false;
    bool locked = false;
    PixelRect bounds;                       // the tab's cell on the bar
    std::array<PixelRect, 3> faceSlices{};  // destinations of the left, middle and right slice
    PixelRect text;                         // the caption's clip rectangle
    PixelRect lockIcon;                     // empty unless locked
    AudioMark audio = AudioMark::kNone;
    PixelRect audioMark;                    // empty without a mark
};

struct TabBarPaint {
    std::vector<TabPaint> tabs;
    bool drawButtons = false;  // only while there is at least one tab
};

// Lays out the right-hand buttons, settles the first visible tab and places every tab that
// fits left of the previous-tab button. Updates `bar` as drawing does: button lefts (the
// close button follows the active tab) and firstVisible. `locked` has one entry per tab, and so
// has `audio` unless it is empty (no marks).
TabBarPaint CalcTabBar(TabBarState& bar, PixelSize client, int activeIndex, const std::vector<bool>& locked,
                       const std::vector<AudioMark>& audio = {});

// The speaker mark's place at the right end of a tab's caption area; the caption gives way.
PixelRect PlaceAudioMark(PixelRect& text, int tabBarHeight);

// Source cell of a tab bar button in tab_button.bmp: column = image column, row 3 when
// disabled, else 1 while hovered, 2 while hovered and pressed, 0 otherwise.
PixelRect TabBarButtonFace(const TabBarButton& button, int hitIndex, int overIndex, int pressedIndex);

// A three-slice picture (fixed ends, stretched middle) laid over `dest`: the slices are
// `slice` wide side by side from `sourceLeft`, and `slice` is also the width of either end.
std::array<BitmapCopy, 3> ThreeSliceCopies(int sourceLeft, int slice, int sourceHeight, PixelRect dest);

// The caption of a tab: the title, prefixed with the user name in brackets when there is one.
std::string TabCaption(const std::string& title, const std::string& userName);

struct TabBarHit {
    int index = -1;      // tab index, a button's hit index (-5..-2), or -1
    std::string hint;    // a button's hint, also for a disabled one; a speaker mark's
    bool onAudioMark = false;  // on the speaker mark of tab `index`: a press mutes or unmutes
};

// What lies under (x, y). Only tabs drawn by the last CalcTabBar can be hit; the tab count
// is that of the same paint.
TabBarHit TabBarHitTest(const TabBarState& bar, const TabBarPaint& paint, int tabBarHeight, int windowHeight,
                        int x, int y);

}  // namespace xyf
