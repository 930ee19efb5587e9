/*
 * Tracks the item under the pointer and the pressed one, polling by timer while the pointer is
 * over an item.
 */
#include "skin/EControlState.h"

namespace xyf {

int EControlState::GetIndex(int x, int y) {
    final_ = -1;
    chevronLeft_ = 0;
    int index = -1;
    if (onGetIndex) onGetIndex(index, x, y);
    return index;
}

void EControlState::StopTimer() {
    if (timer_ && stopTimer) stopTimer();
    timer_ = false;
}

void EControlState::StartTimer() {
    if (startTimer) startTimer();
    timer_ = true;
}

void EControlState::SetOverIndex(int v) {
    if (v == over_) return;
    StopTimer();
    if (onChangeIndex) onChangeIndex(v);
    if (v >= 0) {
        // Moving onto another item drops the press; leaving to -1 keeps it.
        down_ = -1;
        StartTimer();
    }
    over_ = v;
    Repaint();
}

void EControlState::MousePress(int x, int y) {
    int i = GetIndex(x, y);
    over_ = i;
    // Pressing the pressed item again releases it: i 2 with down_ 2 gives -1.
    down_ = (i == down_) ? -1 : i;
    Repaint();
}

void EControlState::TimerTick(int x, int y) {
    if (over_ < 0) return;
    SetOverIndex(GetIndex(x, y));
}

}  // namespace xyf
