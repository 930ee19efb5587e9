#pragma once
#include <functional>

namespace xyf {

// The item bookkeeping of an indexed owner-drawn control: which item is under the pointer, which
// one is pressed, and whether the hover timer should run. The widget feeds it events and supplies
// the hooks; the owner answers index queries and may veto index changes.
class OwnerDrawnBarState {
public:
    // The owner sets index to the item at client point (x, y); it arrives as -1.
    std::function<void(int& index, int x, int y)> onGetIndex;
    // Called before OverIndex changes; may replace the new index.
    std::function<void(int& index)> onChangeIndex;
    // Widget hooks.
    std::function<void()> repaint;
    std::function<void()> startTimer;  // (re)start the 150 ms hover timer
    std::function<void()> stopTimer;

    static constexpr int kHoverMs = 150;

    int OverIndex() const { return over_; }
    int DownIndex() const { return down_; }
    int FinalIndex() const { return final_; }
    int ChevronLeft() const { return chevronLeft_; }
    bool TimerRunning() const { return timer_; }
    void SetDownIndex(int v) { down_ = v; }
    void SetFinalIndex(int v) { final_ = v; }
    void SetChevronLeft(int v) { chevronLeft_ = v; }

    int GetIndex(int x, int y);
    void SetOverIndex(int v);
    void MouseMove(int x, int y) { SetOverIndex(GetIndex(x, y)); }
    void MousePress(int x, int y);
    // A hover-timer tick with the pointer at client point (x, y).
    void TimerTick(int x, int y);

private:
    void StopTimer();
    void StartTimer();
    void Repaint() {
        if (repaint) repaint();
    }

    int over_ = -1, down_ = -1, final_ = -1, chevronLeft_ = 0;
    bool timer_ = false;
};

}  // namespace xyf
