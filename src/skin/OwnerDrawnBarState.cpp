/*
 * Keeps the hot and pressed items. Moves and ticks query the owner and go through SetOverIndex,
 * which handles the change hook, timer and repaint.
 */
#include "skin/OwnerDrawnBarState.h"

namespace xyf {

int OwnerDrawnBarState::GetIndex(int x, int y) {
    final_ = -1;
    chevronLeft_ = 0;
    int index = -1;
    if (onGetIndex) onGetIndex(index, x, y);
    return index;
}

void OwnerDrawnBarState::StopTimer() {
    if (timer_ && stopTimer) stopTimer();
    timer_ = false;
}

void OwnerDrawnBarState::StartTimer() {
    if (startTimer) startTimer();
    timer_ = true;
}

void OwnerDrawnBarState::SetOverIndex(int v) {
    if (v == over_) return;
    StopTimer();
    // The hook takes v by reference, so the lines below act on its replacement.
    if (onChangeIndex) onChangeIndex(v);
    if (v >= 0) {
        down_ = -1;
        StartTimer();
    }
    over_ = v;
    Repaint();
}

void OwnerDrawnBarState::MousePress(int x, int y) {
    int i = GetIndex(x, y);
    over_ = i;
    // Pressing item 2 twice sets 2, then -1.
    down_ = (i == down_) ? -1 : i;
    Repaint();
}

void OwnerDrawnBarState::TimerTick(int x, int y) {
    if (over_ < 0) return;
    SetOverIndex(GetIndex(x, y));
}

}  // namespace xyf
