/*
 * Checks the keeper of one spare host process, started ahead of time so that a launch can be
 * handed to it instead of starting a new process. Replenish starts a spare, Ready accepts it once
 * its window reports in, and Adopt posts it the launch, which the keeper remembers until
 * Registered. ConnectionGone either drops a waiting spare or starts a remembered launch again, and
 * Check ends a spare that is no longer wanted. The free functions tested first decide when a spare
 * may be used or afforded and pack the launch into a payload.
 */
#include "shell/tabs/SpareHostKeeper.h"

#include "protocol/Messages.h"
#include "protocol/Payloads.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

TEST(SpareHost, OnlyALaunchWithoutItsOwnHostSetupTakesAReadySpare) {
    EXPECT_TRUE(AdoptsSpare(true, false));
    EXPECT_FALSE(AdoptsSpare(true, true)) << "an account's own data folder starts a host of its own";
    EXPECT_FALSE(AdoptsSpare(false, false));
}

TEST(SpareHost, MemoryShortWhenLittleIsAvailableOrNothingSaysHowMuch) {
    struct Case {
        const char* meminfo;
        bool shortOfMemory;
    };
    // The limit is 1048576 kB (1 GiB), and exactly that much is still enough. Only MemAvailable
    // counts: the first case has just 100 kB free and passes. A missing or unreadable figure
    // counts as short, and the key must match from the start of its line.
    for (const Case& c : {Case{"MemTotal:  8000000 kB\nMemFree:  100 kB\nMemAvailable:  4000000 kB\n", false},
                          Case{"MemTotal:  8000000 kB\nMemAvailable:   300000 kB\n", true},
                          Case{"MemAvailable: 1048576 kB\n", false}, Case{"MemAvailable: 1048575 kB\n", true},
                          Case{"MemTotal:  8000000 kB\n", true}, Case{"", true}, Case{"MemAvailable: lots\n", true},
                          Case{"XMemAvailable: 9999999 kB\n", true}}) {
        EXPECT_EQ(MemoryShortForSpare(c.meminfo), c.shortOfMemory) << c.meminfo;
    }
}

TEST(SpareHost, LaunchPayloadKeepsLocationAndUserWhole) {
    std::string location, user;
    ASSERT_TRUE(ReadSpareLaunchPayload(SpareLaunchPayload("游戏\\带 空格\\", "张 三\nx"), location, user));
    EXPECT_EQ(location, "游戏\\带 空格\\");
    EXPECT_EQ(user, "张 三\nx");
    ASSERT_TRUE(ReadSpareLaunchPayload(SpareLaunchPayload("http://g/", ""), location, user));
    EXPECT_EQ(user, "");
    EXPECT_FALSE(ReadSpareLaunchPayload("no separator", location, user));
    // The explicit length 5 is needed because a plain C string would end at the first NUL. Two
    // separators are refused, as the split between location and user would be ambiguous.
    EXPECT_FALSE(ReadSpareLaunchPayload(std::string("a\0b\0c", 5), location, user)) << "one separator only";
}

// The keeper over recorded hooks: what it starts, what it posts, whom it believes.
class SpareHostKeeperTest : public ::testing::Test {
protected:
    std::vector<TabHostArgs> spawned;
    std::vector<std::pair<std::uint32_t, std::string>> posts;  // message, payload
    std::string meminfo = "MemAvailable: 4000000 kB\n";
    int nextPid = 4242;
    const WindowHandle spareWindow{77, 1};
    // Declared after the fields its hooks use, so those exist for the whole life of the keeper.
    SpareHostKeeper keeper{Hooks(), "/opt/xyf/xingyoufang", 123};

    SpareHostKeeper::Hooks Hooks() {
        SpareHostKeeper::Hooks h;
        // Records the attempt even when it fails; a returned pid of 0 means the process did not
        // start.
        h.spawn = [this](const TabHostArgs& args) {
            spawned.push_back(args);
            return nextPid;
        };
        // Shares the list with spawn, so its size counts spares and ordinary hosts alike; the
        // arguments tell them apart.
        h.startHost = [this](const TabHostArgs& args) { spawned.push_back(args); };
        // Connection 9 belongs to pid 4242, the one spawn returns by default. Any other connection
        // is pid 1, a stranger.
        h.peerPid = [](std::uint32_t connection) { return connection == 9 ? 4242 : 1; };
        h.ownedWindow = [this](std::uint32_t connection, std::uint64_t id) {
            return connection != 0 && id == spareWindow.id ? spareWindow : WindowHandle{};
        };
        h.post = [this](WindowHandle to, std::uint32_t msg, std::string_view payload) {
            EXPECT_EQ(to, spareWindow);
            posts.emplace_back(msg, std::string(payload));
            return true;
        };
        h.meminfo = [this] { return meminfo; };
        return h;
    }

    // A ready message as the bus would deliver it: wParam carries the window's id, 77 as in
    // spareWindow, and the connection alone decides whether the sender is believed.
    static BusMessage ReadyFrom(std::uint32_t connection) {
        BusMessage m;
        m.msg = WM_SPARE_HOST_READY;
        m.wParam = 77;
        m.connection = connection;
        m.posted = true;
        return m;
    }
};

TEST_F(SpareHostKeeperTest, StartsOneSpareThatTakesTheNextLaunchAsIfStartedWithIt) {
    keeper.Replenish(true);
    keeper.Replenish(true);
    ASSERT_EQ(spawned.size(), 1u) << "one spare at a time";
    EXPECT_EQ(spawned[0], (TabHostArgs{"/opt/xyf/xingyoufang", kSpareHostArgument, "123"}));
    EXPECT_FALSE(keeper.Adopt({"/opt/xyf/xingyoufang", "123", "G"}, false)) << "not ready yet";
    keeper.Ready(ReadyFrom(9));
    ASSERT_TRUE(keeper.HasReadySpare());
    // A refusal must not use up the spare: nothing is posted, and the matching launch below still
    // gets it.
    EXPECT_FALSE(keeper.Adopt({"/opt/xyf/xingyoufang", "999", "G"}, false)) << "another container";
    EXPECT_FALSE(keeper.Adopt({"/opt/xyf/xingyoufang", "123", "G", "lisi"}, true)) << "needs its own host setup";
    EXPECT_TRUE(posts.empty());
    EXPECT_TRUE(keeper.Adopt({"/opt/xyf/xingyoufang", "123", "G", "lisi"}, false));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].first, WM_SPARE_HOST_ADOPT);
    // Only location and user travel; the program and container were already given when the spare
    // was started.
    EXPECT_EQ(posts[0].second, SpareLaunchPayload("G", "lisi"));
    EXPECT_FALSE(keeper.Adopt({"/opt/xyf/xingyoufang", "123", "G"}, false)) << "taken once";
    keeper.Replenish(true);
    EXPECT_EQ(spawned.size(), 2u) << "the next spare";
}

TEST_F(SpareHostKeeperTest, BelievesOnlyTheProcessItStartedAndEndsOthers) {
    keeper.Replenish(true);
    // Connection 5 resolves to pid 1, not 4242, so that host is told to end. The spare really
    // started is still expected and is accepted later from connection 9.
    keeper.Ready(ReadyFrom(5));  // a process of the same program it did not start
    EXPECT_FALSE(keeper.HasReadySpare());
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].first, WM_SPARE_HOST_END);
    keeper.Ready(ReadyFrom(0));  // a window of the shell itself
    EXPECT_FALSE(keeper.HasReadySpare());
    keeper.Ready(ReadyFrom(9));
    EXPECT_TRUE(keeper.HasReadySpare());
    keeper.ConnectionGone(9);
    EXPECT_FALSE(keeper.HasReadySpare()) << "a spare that died is no spare";
}

TEST_F(SpareHostKeeperTest, ALaunchHandedToASpareThatDiesBeforeItsTabRegistersStartsAgain) {
    const TabHostArgs launch{"/opt/xyf/xingyoufang", "123", "G", "lisi"};
    keeper.Replenish(true);
    keeper.Ready(ReadyFrom(9));
    ASSERT_TRUE(keeper.Adopt(launch, false));
    // From Adopt until Registered the keeper holds on to the launch, and only the end of the
    // adopting host's connection may start it again.
    keeper.ConnectionGone(5);
    EXPECT_EQ(spawned.size(), 1u) << "another peer's end is not the spare's";
    keeper.ConnectionGone(9);
    ASSERT_EQ(spawned.size(), 2u) << "the launch is not lost";
    // Restarted with its own arguments, as an ordinary host and not as a new spare.
    EXPECT_EQ(spawned[1], launch);
    keeper.ConnectionGone(9);
    EXPECT_EQ(spawned.size(), 2u) << "started again once";

    // Its tab registered: the host's end later is a tab's end, not a lost launch.
    keeper.Replenish(true);
    keeper.Ready(ReadyFrom(9));
    ASSERT_TRUE(keeper.Adopt(launch, false));
    // Registration is what releases the remembered launch. The count stays at three: the first
    // spare, the restarted launch and the second spare.
    keeper.Registered(9);
    keeper.ConnectionGone(9);
    EXPECT_EQ(spawned.size(), 3u);
}

TEST_F(SpareHostKeeperTest, SettingOffOrMemoryShortMeansNoSpare) {
    keeper.Replenish(false);
    // Below the 1048576 kB limit. The hook returns the current text, so changing this string
    // alters what the next Replenish or Check sees.
    meminfo = "MemAvailable: 200000 kB\n";
    keeper.Replenish(true);
    EXPECT_TRUE(spawned.empty());
    meminfo = "MemAvailable: 4000000 kB\n";
    keeper.Replenish(true);
    keeper.Ready(ReadyFrom(9));
    // With the setting on and memory enough, Check leaves a waiting spare alone.
    keeper.Check(true);
    EXPECT_TRUE(keeper.HasReadySpare());
    meminfo = "MemAvailable: 200000 kB\n";
    keeper.Check(true);
    EXPECT_FALSE(keeper.HasReadySpare());
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].first, WM_SPARE_HOST_END);
    // Turned off while one waits: it goes.
    meminfo = "MemAvailable: 4000000 kB\n";
    // The earlier spare was ended, so a new one has to be started before a ready message is
    // believed again.
    keeper.Replenish(true);
    keeper.Ready(ReadyFrom(9));
    keeper.Check(false);
    EXPECT_FALSE(keeper.HasReadySpare());
    EXPECT_EQ(posts.size(), 2u);
}

TEST_F(SpareHostKeeperTest, AFailedStartLeavesNoneAndAStartingSpareIsWaitedFor) {
    nextPid = 0;  // could not start
    keeper.Replenish(true);
    EXPECT_FALSE(keeper.IsStarting());
    nextPid = 4242;
    keeper.Replenish(true);
    EXPECT_TRUE(keeper.IsStarting());
    keeper.Replenish(true);
    // The failed attempt was recorded too, so two entries mean one failure and one start; the
    // third Replenish added nothing.
    EXPECT_EQ(spawned.size(), 2u) << "within its deadline the starting one is waited for";
}

}  // namespace
}  // namespace xyf
