#pragma once
#include <cstdint>

namespace xyf {

// Pairs single presses into double-clicks the way the caption needs them: every second press
// within the double-click time and distance of an unpaired one is a double-click, so four quick
// presses are two double-clicks (maximise, then restore). GDK's own detection turns the third
// press into a triple-click and the fourth into a single one instead.
class ClickPairing {
public:
    ClickPairing(std::uint32_t timeMs, int distance) : timeMs_(timeMs), distance_(distance) {}

    // A press at (x, y) at the event time; true when it completes a double-click.
    bool Press(std::uint32_t time, int x, int y);
    // A press elsewhere (another button, another part of the window) breaks a pair.
    void Forget() { pending_ = false; }

private:
    std::uint32_t timeMs_;
    int distance_;
    bool pending_ = false;
    std::uint32_t time_ = 0;
    int x_ = 0, y_ = 0;
};

}  // namespace xyf
