#pragma once
#include <functional>
#include <vector>

namespace xyf {

class HotButtonState;

// The hot buttons that share one parent: only one of them is hot or pressed at a time.
class HotButtonGroup {
public:
    void Add(HotButtonState* b) { members_.push_back(b); }
    void Remove(HotButtonState* b);
    const std::vector<HotButtonState*>& Members() const { return members_; }

private:
    std::vector<HotButtonState*> members_;
};

// State of an image button with a hot look: 0 normal, 1 hot, 2 pressed.
class HotButtonState {
public:
    static constexpr int kLeaveMs = 100;

    std::function<void()> repaint;
    std::function<void(bool run)> leaveTimer;  // start (true) or stop (false) the leave timer

    explicit HotButtonState(HotButtonGroup* group = nullptr) : group_(group) {
        if (group_) group_->Add(this);
    }
    ~HotButtonState() {
        if (group_) group_->Remove(this);
    }
    HotButtonState(const HotButtonState&) = delete;
    HotButtonState& operator=(const HotButtonState&) = delete;

    int State() const { return state_; }
    bool Down() const { return down_; }
    bool Enabled() const { return enabled_; }
    bool LeaveTimerRunning() const { return timer_; }
    void SetDown(bool d);
    void SetEnabled(bool e) { enabled_ = e; }

    void SetState(int a);
    void PointerEnter() {
        if (!down_) SetState(1);
    }
    void PointerLeave() {
        if (!down_) SetState(0);
    }
    void Press() { SetState(2); }
    void Release() {
        if (!down_) SetState(1);
    }
    void LeaveTick(bool pointerInside) {
        if (!pointerInside) SetState(0);
    }

private:
    HotButtonGroup* group_;
    int state_ = 0;
    bool down_ = false;
    bool enabled_ = true;
    bool timer_ = false;
};

}  // namespace xyf
