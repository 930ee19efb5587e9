/*
 * Works out where the tab bar's buttons, tabs, captions and marks go, and what a point on the bar
 * hits. CalcTabBar places the buttons from the right, lets CalcFirstVisibleTab choose the leftmost
 * tab for the room that remains, then places tabs until one no longer fits. It reads the button
 * sizes, so LayoutTabBarButtons has to run first. TabBarHitTest takes the same TabBarState and the
 * returned paint, so the two must come from one layout.
 */
#include "shell/bars/TabBarLayout.h"

#include <algorithm>

namespace xyf {

void LayoutTabBarButtons(TabBarState& bar, PixelSize tabButtonBitmap, int tabBarHeight) {
    for (TabBarButton& b : bar.buttons) {
        b.width = tabButtonBitmap.width / 4;
        b.height = tabButtonBitmap.height / 4;
        b.top = (tabBarHeight - b.height) / 2;
    }
    bar.buttons[kCloseTabButton].top += 2;
}

void UpdateTabBarButtons(TabBarState& bar, int tabCount, int activeIndex) {
    // With no tabs (count 0, active -1) both tests fail, so both buttons are disabled.
    bar.buttons[kPreviousTabButton].enabled = activeIndex > 0;
    bar.buttons[kNextTabButton].enabled = activeIndex < tabCount - 1;
}

void SetFullScreenButtonVisible(TabBarState& bar, bool fullScreen) {
    bar.buttons[kExitFullScreenButton].visible = fullScreen;
}

int CalcFirstVisibleTab(int firstVisible, int tabCount, int activeIndex, int limit) {
    int first = firstVisible;
    if (tabCount * kTabWidth > limit) {
        if (activeIndex < first) {
            first = activeIndex;
        } else {
            // How far the last tab that fits lies from the first: a limit of 900 gives 897 / 168 -
            // 1 = 4. With ten tabs, first 0 and active 7, the bar moves to 3 and shows 3 to 7.
            // First 7 and active 8 goes back to 4, since 7 + 4 runs past the list and would leave
            // room unused.
            int k = (limit - kTabBarMargin) / kTabWidth - 1;
            if (!(first + k > activeIndex && first + k < tabCount)) first = std::max(0, activeIndex - k);
        }
    } else {
        first = 0;
    }
    // No active tab (-1) or a list that shrank must not leave the bar drawing past either end.
    return std::clamp(first, 0, std::max(0, tabCount - 1));
}

std::array<BitmapCopy, 3> ThreeSliceCopies(int sourceLeft, int slice, int sourceHeight, PixelRect dest) {
    std::array<BitmapCopy, 3> out;
    for (int i = 0; i < 3; ++i)
        out[i].source = {sourceLeft + i * slice, 0, sourceLeft + (i + 1) * slice, sourceHeight};
    out[0].dest = {dest.left, dest.top, dest.left + slice, dest.bottom};
    out[1].dest = {dest.left + slice, dest.top, dest.right - slice, dest.bottom};
    out[2].dest = {dest.right - slice, dest.top, dest.right, dest.bottom};
    return out;
}

PixelRect PlaceAudioMark(PixelRect& text, int tabBarHeight) {
    const PixelRect mark = RectAt(text.right - kAudioMarkSize, (tabBarHeight - kAudioMarkSize) / 2 + 2, kAudioMarkSize,
                                  kAudioMarkSize);
    text.right = mark.left - 2;
    return mark;
}

TabBarPaint CalcTabBar(TabBarState& bar, PixelSize client, int activeIndex, const std::vector<bool>& locked,
                       const std::vector<AudioMark>& audio) {
    int x = client.width - kTabBarMargin;
    for (int b : {kExitFullScreenButton, kNextTabButton, kPreviousTabButton}) {
        TabBarButton& button = bar.buttons[b];
        // A hidden button takes no room: in a 1000 pixel bar with 20 pixel buttons, previous
        // starts at 957, or at 937 once the leave-full-screen button shows.
        if (!button.visible) continue;
        x -= button.width;
        button.left = x;
    }

    const int tabCount = static_cast<int>(locked.size());
    const int limit = bar.buttons[kPreviousTabButton].left;
    bar.firstVisible = CalcFirstVisibleTab(bar.firstVisible, tabCount, activeIndex, limit);

    TabBarPaint paint;
    paint.drawButtons = tabCount > 0;
    TabBarButton& close = bar.buttons[kCloseTabButton];
    x = kTabBarMargin;
    for (int i = bar.firstVisible; i < tabCount; ++i) {
        const int right = x + kTabWidth;
        if (right >= limit) break;
        TabPaint t;
        t.index = i;
        t.active = i == activeIndex;
        t.locked = locked[i];
        t.bounds = {x, 0, right, client.height};
        PixelRect face = t.bounds;
        if (t.active) {
            face.left -= 1;
            close.left = right + 1 - close.width - 3;
        }
        // Only the destinations are kept, so the source height of 0 has no effect.
        auto slices = ThreeSliceCopies(0, kTabEdgeSlice, 0, face);
        for (int s = 0; s < 3; ++s) t.faceSlices[s] = slices[s].dest;
        t.text = {x + 6, 3, right - 6, client.height};
        if (t.locked) {
            t.lockIcon = RectAt(x + 9, (client.height - kTabIconSize) / 2 + 2, kTabIconSize, kTabIconSize);
            t.text.left += 22;
        }
        // Done before the mark is placed, so the mark lands left of the close button. For a tab at
        // 3 and a 20 pixel button, the caption's right end goes from 165 to 145, the mark takes
        // 129 to 145 and the caption stops at 127.
        if (t.active) t.text.right -= close.width;
        if (i < static_cast<int>(audio.size()) && audio[i] != AudioMark::kNone) {
            t.audio = audio[i];
            t.audioMark = PlaceAudioMark(t.text, client.height);
        }
        paint.tabs.push_back(t);
        x = right;
    }
    return paint;
}

PixelRect TabBarButtonFace(const TabBarButton& button, int hitIndex, int overIndex, int pressedIndex) {
    // A press counts only while the pointer is still over the button; once dragged off, it shows
    // row 0 again.
    int row = 0;
    if (!button.enabled) row = 3;
    else if (overIndex == hitIndex) row = pressedIndex == hitIndex ? 2 : 1;
    return RectAt(button.imageColumn * button.width, row * button.height, button.width, button.height);
}

std::string TabCaption(const std::string& title, const std::string& userName) {
    if (userName.empty()) return title;
    return "[" + userName + "]" + title;
}

TabBarHit TabBarHitTest(const TabBarState& bar, const TabBarPaint& paint, int tabBarHeight, int windowHeight,
                        int x, int y) {
    TabBarHit hit;
    if (y < 0 || y > windowHeight) return hit;
    // Buttons are tested before tabs because the close button lies on the active tab, which would
    // otherwise take the press.
    for (int b = 0; b < 4; ++b) {
        const TabBarButton& button = bar.buttons[b];
        if (!button.visible) continue;
        if (button.left <= x && x <= button.left + button.width && button.top <= y &&
            y <= button.top + button.height) {
            hit.hint = button.hint;
            // A disabled button leaves the index at -1 but still ends the search, so no tab
            // beneath it is hit.
            if (button.enabled) hit.index = TabBarButtonHitIndex(b);
            return hit;
        }
    }
    if (0 < y && y < tabBarHeight - 2) {
        // Only tabs that were drawn: the space left of the buttons past the last drawn tab is
        // empty bar, not a tab that did not fit.
        for (const TabPaint& t : paint.tabs)
            if (t.bounds.left < x && x < t.bounds.left + kTabWidth) {
                hit.index = t.index;
                const PixelRect& m = t.audioMark;
                if (!m.Empty() && m.left <= x && x < m.right && m.top <= y && y < m.bottom) {
                    hit.onAudioMark = true;
                    hit.hint = t.audio == AudioMark::kMuted ? kUnmuteHint : kMuteHint;
                }
                return hit;
            }
    }
    return hit;
}

}  // namespace xyf
