#include "shell/tabs/HangMonitor.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<HangMonitor::Key>;

TEST(HangMonitorTest, AsksOnItsPeriodAndMarksAHostSilentForTheWholeTime) {
    const HangMonitor::Clock::time_point t0{};
    HangMonitor m({2s, 5s});
    m.Watch(1, t0);
    m.Watch(2, t0);
    EXPECT_TRUE(m.LookAt(t0 + 1s).ask.empty());
    EXPECT_EQ(m.LookAt(t0 + 2s).ask, (Keys{1, 2}));
    // Asked already: no second question while the first is out.
    EXPECT_TRUE(m.LookAt(t0 + 3s).ask.empty());
    EXPECT_FALSE(m.Answered(2, t0 + 3s));
    // Host 2 answered: asked again one period after its last question.
    EXPECT_EQ(m.LookAt(t0 + 4s).ask, (Keys{2}));
    m.Answered(2, t0 + 4s);
    // Host 1: five seconds since its last answer (its watch began at t0).
    const HangMonitor::Look at5 = m.LookAt(t0 + 5s);
    EXPECT_EQ(at5.nowHung, (Keys{1}));
    EXPECT_TRUE(m.Hung(1));
    EXPECT_FALSE(m.Hung(2));
    // Reported once.
    EXPECT_TRUE(m.LookAt(t0 + 9s).nowHung.empty());
    // Any answer ends it.
    EXPECT_TRUE(m.Answered(1, t0 + 10s));
    EXPECT_FALSE(m.Hung(1));
}

TEST(HangMonitorTest, WaitGivesTheWholeTimeAgainAndALostQuestionIsAskedAgain) {
    const HangMonitor::Clock::time_point t0{};
    HangMonitor m({2s, 5s});
    m.Watch(7, t0);
    EXPECT_EQ(m.LookAt(t0 + 2s).ask, Keys{7});
    EXPECT_EQ(m.LookAt(t0 + 5s).nowHung, Keys{7});
    m.Wait(7, t0 + 6s);
    EXPECT_FALSE(m.Hung(7));
    EXPECT_TRUE(m.LookAt(t0 + 10s).nowHung.empty());
    EXPECT_EQ(m.LookAt(t0 + 11s).nowHung, Keys{7});
    // Its question was dropped unanswered: the next look asks again, and it stays hung.
    m.Unanswered(7);
    EXPECT_EQ(m.LookAt(t0 + 12s).ask, Keys{7});
    EXPECT_TRUE(m.Hung(7));
    // A host no longer watched is nothing.
    m.Forget(7);
    EXPECT_FALSE(m.Hung(7));
    EXPECT_FALSE(m.Answered(7, t0 + 13s));
    // Watching again starts afresh, and a second Watch does not.
    m.Watch(7, t0 + 20s);
    m.Watch(7, t0 + 30s);
    EXPECT_EQ(m.LookAt(t0 + 22s).ask, Keys{7});
    EXPECT_FALSE(m.Hung(7));
}

}  // namespace
}  // namespace xyf
