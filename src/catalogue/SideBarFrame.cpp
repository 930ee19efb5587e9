/*
 * Keeps the side bar's state as plain numbers and flags, changed by pointer events, timer ticks
 * and resizes. Width changes from collapsing or expanding all pass through SetExpanded, which
 * swaps the current width with the remembered one. A floating bar expands when the pointer moves
 * over it and collapses on a tick that finds the cursor past its right edge. The timer flags only
 * say which timers should run; the ticks come from the caller.
 */
#include "catalogue/SideBarFrame.h"

namespace xyf {

SideBarFrame::SideBarFrame(const Skin& skin, int width, bool autoSide)
    : skin_(skin), width_(width), expandedWidth_(width), docked_(!autoSide), timer3_(autoSide) {}

// The bounds are strict. At width 200 the collapse button covers x 179 to 196 and the pin button
// 161 to 177, so x 178 hits neither.
int SideBarFrame::HeaderIndex(int x, int y, int width, int height) {
    if (!(2 < y && y < height - 1)) return -1;
    if (width - 22 < x && x < width - 3) return 0;
    if (width - 40 < x && x < width - 22) return 1;
    return -1;
}

SideBarFrame::Box SideBarFrame::HeaderButtonBox(int index, int width, int height) {
    const int shift = index == 1 ? 18 : 0;
    return {width - 21 - shift, 3, width - 3 - shift, height - 3};
}

SideBarFrame::IconPlace SideBarFrame::HeaderIcon(int index, int width, int height, int downIndex) const {
    const Box box = HeaderButtonBox(index, width, height);
    const int offset = downIndex == index ? 4 : 3;
    const int icon = index == 0 ? 1 : (docked_ ? 2 : 0);
    return {icon, box.left + offset, box.top + offset};
}

std::optional<bool> SideBarFrame::HeaderRelease(int downIndex) {
    if (downIndex == 0) SetExpanded(false);
    if (downIndex != 1) return std::nullopt;
    docked_ = !docked_;
    // Auto-hide follows the pin at once: unpinning starts the poll, pinning stops it.
    timer3_ = !docked_;
    return !docked_;
}

int SideBarFrame::SplitButtonAt(int x, int y, int height) const {
    const int top = ButtonTop(height);
    return width_ - skin_.stripWidth < x && x < width_ && top < y && y < top + skin_.buttonHeight ? 0 : -1;
}

// Expanded uses rows 1 to 3 and collapsed 4 to 6, each in the order idle, hot, pressed. A
// collapsed bar with a hot, unpressed button gives 4 + 1 = 5.
int SideBarFrame::SplitterRow() const {
    int row = expanded_ ? 1 : 4;
    if (splitHot_ == 0) row += splitDown_ == splitHot_ ? 2 : 1;
    return row;
}

bool SideBarFrame::IsRightBorder(int y, int height) const {
    const int top = ButtonTop(height);
    return expanded_ && (y < top || y > top + skin_.buttonHeight);
}

void SideBarFrame::SetSplitHot(int index) {
    splitHot_ = index;
    // The poll runs while the button is hot, so a pointer that leaves without a further move event
    // is still noticed.
    timer1_ = index == 0;
}

bool SideBarFrame::MouseMove(int x, int y, int height) {
    const int index = SplitButtonAt(x, y, height);
    const bool changed = index != splitHot_;
    if (changed) SetSplitHot(index);
    // Over the button a floating bar stays as it is, so that a click can toggle it. Elsewhere it
    // expands and rearms the auto-hide poll, which Timer3Tick turned off when it collapsed the
    // bar.
    if (index == -1 && !docked_) {
        SetExpanded(true);
        timer3_ = true;
    }
    return changed;
}

bool SideBarFrame::Timer1Tick(int x, int y, int height) {
    const int index = SplitButtonAt(x, y, height);
    if (index == splitHot_) return false;
    SetSplitHot(index);
    return true;
}

bool SideBarFrame::MouseDown() {
    if (splitDown_ == splitHot_) return false;
    splitDown_ = splitHot_;
    return true;
}

bool SideBarFrame::MouseUp() {
    if (splitDown_ < 0) return false;
    splitDown_ = -1;
    // The press alone decides: the toggle happens even if the pointer has left the button since.
    SetExpanded(!expanded_);
    return true;
}

bool SideBarFrame::Timer3Tick(int cursorX) {
    if (!timer3_ || cursorX <= width_) return false;
    timer3_ = false;
    SetExpanded(false);
    return true;
}

bool SideBarFrame::CanResize(int newWidth) const { return !expanded_ || newWidth > skin_.titleBarWidth; }

void SideBarFrame::Resized(int newWidth) {
    width_ = newWidth;
    // A width set while collapsed must not replace the one to expand to.
    if (expanded_) expandedWidth_ = newWidth;
}

SideBarFrame::SearchBoxPlace SideBarFrame::SearchBox(int titleBarWidth) const {
    const int left = (skin_.titleBarWidth - 1) / 2;
    return {left, titleBarWidth - left - 22};
}

void SideBarFrame::SetExpanded(bool expanded) {
    // Needed for more than speed: a second collapse would store the strip's width as the expanded
    // width.
    if (expanded == expanded_) return;
    if (expanded) {
        width_ = expandedWidth_;
    } else {
        expandedWidth_ = width_;
        width_ = skin_.stripWidth;
    }
    expanded_ = expanded;
}

void SideBarFrame::EnterFullScreen() {
    expandedBeforeFullScreen_ = expanded_;
    SetExpanded(false);
}

void SideBarFrame::LeaveFullScreen() {
    if (expandedBeforeFullScreen_) SetExpanded(true);
}

}  // namespace xyf
