#include "host/PopupGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace xyf {
namespace {

// What a page gets for a run of window requests: 'o' opened, 'b' blocked and said, '-' blocked
// silently (said already since the last press).
std::string Requests(PopupGate& gate, int requests, bool userGesture, std::size_t openTabs = 1) {
    std::string seen;
    for (int i = 0; i < requests; ++i) {
        const PopupGate::Decision d = gate.Ask(userGesture, openTabs);
        EXPECT_FALSE(d.open && d.tell);
        seen += d.open ? 'o' : d.tell ? 'b' : '-';
    }
    return seen;
}

TEST(PopupGate, OneWindowPerRealPress) {
    PopupGate gate;
    // A click handler's 200 window.open calls: WebKit marks every one a user gesture.
    gate.Pressed();
    const std::string burst = Requests(gate, 200, true);
    EXPECT_EQ(burst.substr(0, 3), "ob-");
    EXPECT_EQ(std::count(burst.begin(), burst.end(), 'o'), 1);
    EXPECT_EQ(std::count(burst.begin(), burst.end(), 'b'), 1) << "said once";
    // The next press opens one more, and its blocked windows are said again.
    gate.Pressed();
    EXPECT_EQ(Requests(gate, 3, true), "ob-");
    // Two presses before the page asks do not add up.
    gate.Pressed();
    gate.Pressed();
    EXPECT_EQ(Requests(gate, 2, true), "ob");
}

TEST(PopupGate, NothingWithoutAPressOrWithoutTheGestureFlag) {
    PopupGate gate;
    // A script's own requests: no press came (a page cannot make one).
    EXPECT_EQ(Requests(gate, 5, true), "b----");
    EXPECT_EQ(Requests(gate, 5, false), "-----");
    // A press the page does not ask for in its handler is kept for the gesture, but a request
    // WebKit does not count as one (a timer long after) does not use it.
    gate.Pressed();
    EXPECT_EQ(Requests(gate, 1, false), "b");
    EXPECT_EQ(Requests(gate, 1, true), "o");
}

TEST(PopupGate, CapOnTabsOfTheProcess) {
    PopupGate gate;
    const std::size_t cap = PopupGate::kMaxTabsPerProcess;
    gate.Pressed();
    EXPECT_EQ(Requests(gate, 1, true, cap - 1), "o") << "the last tab that fits";
    gate.Pressed();
    EXPECT_EQ(Requests(gate, 2, true, cap), "b-") << "full: the real click is told, once";
    // The press went with its blocked window: a tab closing later does not revive it.
    EXPECT_EQ(Requests(gate, 1, true, cap - 1), "-");
    gate.Pressed();
    EXPECT_EQ(Requests(gate, 1, true, cap - 1), "o");
}

}  // namespace
}  // namespace xyf
