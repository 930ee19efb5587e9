/*
 * Drives the bar and button state objects without a window, by calling their pointer methods and
 * recording what they ask for through callbacks. In the bar tests a Bar supplies a two-item index
 * query and keeps change and timer requests in one log, so their order can be asserted as well as
 * their number. The button tests read a numeric state after an event: 0 idle, 1 hot, 2 pressed.
 */
#include "skin/OwnerDrawnBarState.h"
#include "skin/HotButtonState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xyf {
namespace {

// A bar with items 0 (x 0..9) and 1 (x 10..19) and a log of what the control asked for.
struct Bar {
    OwnerDrawnBarState c;
    std::vector<std::string> log;
    int repaints = 0;

    // The callbacks capture this, so a Bar has to stay where it was built; a copy's callbacks
    // would still write to the original.
    explicit Bar(bool withIndex = true) {
        if (withIndex)
            c.onGetIndex = [](int& index, int x, int y) {
                // Outside the two items index is left untouched, so a miss yields what the control
                // put there before the call; the tests expect -1. x 15 gives 15 / 10 = 1.
                if (y >= 0 && y < 10 && x >= 0 && x < 20) index = x / 10;
            };
        c.onChangeIndex = [this](int& i) { log.push_back("change " + std::to_string(i)); };
        c.repaint = [this] { ++repaints; };
        c.startTimer = [this] { log.push_back("start"); };
        c.stopTimer = [this] { log.push_back("stop"); };
    }
};

TEST(OwnerDrawnBarState, HoverMovesAndLeaves) {
    Bar b;
    b.c.MouseMove(5, 5);
    EXPECT_EQ(b.c.OverIndex(), 0);
    EXPECT_TRUE(b.c.TimerRunning());
    EXPECT_EQ(b.log, (std::vector<std::string>{"change 0", "start"}));
    b.log.clear();
    b.c.MouseMove(6, 5);  // same item: nothing
    EXPECT_TRUE(b.log.empty());
    b.c.MouseMove(15, 5);
    EXPECT_EQ(b.c.OverIndex(), 1);
    // The old item's timer stops before the change is announced, and the new one starts after it.
    EXPECT_EQ(b.log, (std::vector<std::string>{"stop", "change 1", "start"}));
    b.log.clear();
    // The pointer has gone: the next tick finds no item.
    b.c.TimerTick(50, 50);
    EXPECT_EQ(b.c.OverIndex(), -1);
    EXPECT_FALSE(b.c.TimerRunning());
    EXPECT_EQ(b.log, (std::vector<std::string>{"stop", "change -1"}));
    b.log.clear();
    b.c.TimerTick(5, 5);  // ticks do nothing while no item is hot
    EXPECT_EQ(b.c.OverIndex(), -1);
    EXPECT_TRUE(b.log.empty());
}

TEST(OwnerDrawnBarState, PressTwiceReleasesAndMovingOntoAnItemClearsDown) {
    Bar b;
    b.c.MouseMove(5, 5);
    b.c.MousePress(5, 5);
    EXPECT_EQ(b.c.DownIndex(), 0);
    // A second press on the pressed item takes the press back, and a third sets it again.
    b.c.MousePress(5, 5);
    EXPECT_EQ(b.c.DownIndex(), -1);
    b.c.MousePress(5, 5);
    EXPECT_EQ(b.c.DownIndex(), 0);
    b.c.MouseMove(15, 5);  // a new hot item drops the pressed one
    EXPECT_EQ(b.c.OverIndex(), 1);
    EXPECT_EQ(b.c.DownIndex(), -1);
}

TEST(OwnerDrawnBarState, DragOffAndReleaseKeepsDownUntilAnItemIsEntered) {
    Bar b;
    b.c.MouseMove(5, 5);
    b.c.MousePress(5, 5);
    b.log.clear();
    b.c.MouseMove(40, 40);  // dragged off the control
    EXPECT_EQ(b.c.OverIndex(), -1);
    EXPECT_EQ(b.c.DownIndex(), 0);
    EXPECT_FALSE(b.c.TimerRunning());
    EXPECT_EQ(b.log, (std::vector<std::string>{"stop", "change -1"}));
    // The release outside is no event of the control; nothing changes until the pointer is back.
    b.c.MouseMove(5, 5);
    EXPECT_EQ(b.c.OverIndex(), 0);
    EXPECT_EQ(b.c.DownIndex(), -1);
}

TEST(OwnerDrawnBarState, PressSetsOverDirectlyWithoutNotification) {
    Bar b;
    b.c.MousePress(15, 5);
    EXPECT_EQ(b.c.OverIndex(), 1);
    EXPECT_EQ(b.c.DownIndex(), 1);
    EXPECT_FALSE(b.c.TimerRunning());
    EXPECT_TRUE(b.log.empty());
    EXPECT_EQ(b.repaints, 1);
}

TEST(OwnerDrawnBarState, IndexQueryResetsOwnerFields) {
    Bar b;
    b.c.SetFinalIndex(7);
    b.c.SetChevronLeft(30);
    EXPECT_EQ(b.c.GetIndex(100, 100), -1);
    // The query clears both fields even though it found no item, so values set before a query do
    // not survive it.
    EXPECT_EQ(b.c.FinalIndex(), -1);
    EXPECT_EQ(b.c.ChevronLeft(), 0);
}

TEST(OwnerDrawnBarState, WithoutIndexQueryNothingIsEverHot) {
    Bar b(false);
    b.c.MouseMove(5, 5);
    b.c.MousePress(5, 5);
    EXPECT_EQ(b.c.OverIndex(), -1);
    EXPECT_FALSE(b.c.TimerRunning());
    EXPECT_TRUE(b.log.empty());
}

TEST(OwnerDrawnBarState, ChangeHandlerMayVetoAndWritesFromOutside) {
    Bar b;
    // Replaces Bar's logging handler. The index comes by reference, so writing -1 cancels the new
    // hot item, and the timer is not started.
    b.c.onChangeIndex = [](int& i) { i = -1; };
    b.c.MouseMove(5, 5);
    EXPECT_EQ(b.c.OverIndex(), -1);
    EXPECT_FALSE(b.c.TimerRunning());

    Bar w;
    w.c.MousePress(5, 5);
    ASSERT_EQ(w.c.DownIndex(), 0);
    int before = w.repaints;
    w.c.SetOverIndex(1);
    EXPECT_EQ(w.c.DownIndex(), -1);
    // No stop comes first, because the press set the over index without starting the timer.
    EXPECT_EQ(w.log, (std::vector<std::string>{"change 1", "start"}));
    EXPECT_EQ(w.repaints, before + 1);
}

TEST(HotButtonState, StatesAndTimer) {
    std::vector<bool> timer;
    HotButtonState b;
    b.leaveTimer = [&](bool run) { timer.push_back(run); };
    b.PointerEnter();
    EXPECT_EQ(b.State(), 1);
    EXPECT_TRUE(b.LeaveTimerRunning());
    b.Press();
    EXPECT_EQ(b.State(), 2);
    b.Release();
    EXPECT_EQ(b.State(), 1);
    b.LeaveTick(true);
    EXPECT_EQ(b.State(), 1);
    b.LeaveTick(false);  // the pointer left without a leave event
    EXPECT_EQ(b.State(), 0);
    EXPECT_FALSE(b.LeaveTimerRunning());
    // Two timer calls in all: the press, the release and the tick with the pointer still inside
    // left the timer alone.
    EXPECT_EQ(timer, (std::vector<bool>{true, false}));

    b.SetEnabled(false);
    b.PointerEnter();
    b.Press();
    EXPECT_EQ(b.State(), 0);
}

TEST(HotButtonState, OneHotPerParentAndDownIgnoresThePointer) {
    HotButtonGroup parent;
    HotButtonState a(&parent), c(&parent);
    a.PointerEnter();
    c.PointerEnter();
    EXPECT_EQ(a.State(), 0);
    EXPECT_EQ(c.State(), 1);

    int repaints = 0;
    a.repaint = [&] { ++repaints; };
    a.SetDown(true);
    EXPECT_EQ(repaints, 1);
    a.SetDown(true);
    EXPECT_EQ(repaints, 1);
    a.PointerEnter();
    // Down alone leaves the state at 0 and blocks hovering. A press still gives 2 and takes the
    // hot state from c; after that neither a release nor a leave brings the state back down.
    EXPECT_EQ(a.State(), 0);
    a.Press();
    EXPECT_EQ(a.State(), 2);
    EXPECT_EQ(c.State(), 0);
    a.Release();
    EXPECT_EQ(a.State(), 2);
    a.PointerLeave();
    EXPECT_EQ(a.State(), 2);
}

}  // namespace
}  // namespace xyf
