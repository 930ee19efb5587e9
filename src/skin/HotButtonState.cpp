/*
 * Turns state changes into repaints and leave timer starts or stops, and resets the group's other
 * buttons.
 */
#include "skin/HotButtonState.h"

#include <algorithm>

namespace xyf {

void HotButtonGroup::Remove(HotButtonState* b) {
    members_.erase(std::remove(members_.begin(), members_.end(), b), members_.end());
}

void HotButtonState::SetDown(bool d) {
    if (d == down_) return;
    down_ = d;
    if (repaint) repaint();
}

void HotButtonState::SetState(int a) {
    if (!enabled_ || a == state_) return;
    bool run = a != 0;
    if (run != timer_ && leaveTimer) leaveTimer(run);
    timer_ = run;
    if (run && group_)
        for (HotButtonState* other : group_->Members())
            if (other != this) other->SetState(0);
    state_ = a;
    if (repaint) repaint();
}

}  // namespace xyf
