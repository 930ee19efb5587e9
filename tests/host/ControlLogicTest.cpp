/*
 * Drives the decision layer of a browser control: a numeric host command goes in, and an outcome
 * comes back with the action, the answer and the timer changes. Execute takes the same kind of
 * decision and carries it out through callbacks, which a recorder supplies here. The object keeps
 * state between calls, such as the navigation flags and the refresh interval, so the order of
 * calls matters within a test. Saved logins follow their own path: Arm loads them, DecideFill
 * picks a step for the sites on a page, Choose sets the password to use, and AfterFill tells
 * whether to try again.
 */
#include "host/ControlLogic.h"

#include "protocol/Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xyf {
namespace {

using Do = CommandOutcome::Do;

TEST(ControlLogic, BackAndForwardOnlyWhenLastReportedPossible) {
    ControlLogic logic;
    // Both flags start out false, so Back and Forward do nothing until the matching setter has
    // reported true. The setters return whether the value changed, and each flag gates its own
    // command alone.
    EXPECT_EQ(Do::Nothing, logic.Command(0, HOST_CMD_BACK).action);
    EXPECT_EQ(Do::Nothing, logic.Command(0, HOST_CMD_FORWARD).action);
    EXPECT_TRUE(logic.SetBackPossible(true));
    EXPECT_FALSE(logic.SetBackPossible(true)) << "no change, nothing to report";
    EXPECT_EQ(Do::GoBack, logic.Command(0, HOST_CMD_BACK).action);
    EXPECT_EQ(Do::Nothing, logic.Command(0, HOST_CMD_FORWARD).action);
    EXPECT_TRUE(logic.SetForwardPossible(true));
    EXPECT_EQ(Do::GoForward, logic.Command(0, HOST_CMD_FORWARD).action);
    EXPECT_TRUE(logic.SetBackPossible(false));
    EXPECT_EQ(Do::Nothing, logic.Command(0, HOST_CMD_BACK).action);
}

TEST(ControlLogic, OtherCommandsAndUnknownCodes) {
    ControlLogic logic;
    EXPECT_EQ(Do::StopLoading, logic.Command(0, HOST_CMD_STOP).action);
    EXPECT_EQ(Do::Capture, logic.Command(0, HOST_CMD_CAPTURE).action);
    // These codes match no command, so the outcome stays neutral: no action, result 0, and a timer
    // value of 0, which means that no timer is to be started.
    for (std::int64_t code : {7, 100, -1}) {
        CommandOutcome out = logic.Command(1, code);
        EXPECT_EQ(Do::Nothing, out.action) << code;
        EXPECT_EQ(0, out.result);
        EXPECT_EQ(0u, out.startRefreshTimerMs);
    }
}

TEST(ControlLogic, RefreshSubCommands) {
    ControlLogic logic;
    EXPECT_EQ(20u, logic.RefreshInterval());
    EXPECT_EQ(0, logic.Command(REFRESH_QUERY, HOST_CMD_REFRESH).result);
    EXPECT_EQ(Do::ReloadNow, logic.Command(REFRESH_NOW, HOST_CMD_REFRESH).action);

    // A stop is requested even though no timer runs yet, so a start replaces an earlier timer
    // instead of adding a second one. The interval is kept in seconds and handed out in
    // milliseconds: 20 becomes 20000.
    CommandOutcome on = logic.Command(REFRESH_TOGGLE, HOST_CMD_REFRESH);
    EXPECT_TRUE(on.stopRefreshTimer);
    EXPECT_EQ(20000u, on.startRefreshTimerMs);
    EXPECT_EQ(1, logic.Command(REFRESH_QUERY, HOST_CMD_REFRESH).result);

    CommandOutcome off = logic.Command(REFRESH_TOGGLE, HOST_CMD_REFRESH);
    EXPECT_TRUE(off.stopRefreshTimer);
    EXPECT_EQ(0u, off.startRefreshTimerMs);
    EXPECT_EQ(0, logic.Command(REFRESH_QUERY, HOST_CMD_REFRESH).result);

    // An interval switches auto-refresh on even when it was off, and is kept for toggling.
    CommandOutcome interval = logic.Command(45, HOST_CMD_REFRESH);
    EXPECT_TRUE(interval.stopRefreshTimer);
    EXPECT_EQ(45000u, interval.startRefreshTimerMs);
    EXPECT_TRUE(logic.AutoRefresh());
    // This toggle switches refresh off and the next one switches it on again, which must bring
    // back 45000 and not the initial 20000.
    logic.Command(REFRESH_TOGGLE, HOST_CMD_REFRESH);
    EXPECT_EQ(45000u, logic.Command(REFRESH_TOGGLE, HOST_CMD_REFRESH).startRefreshTimerMs);
    EXPECT_EQ(45u, logic.RefreshInterval());
}

TEST(ControlLogic, HugeIntervalStaysWithinATimer) {
    ControlLogic logic;
    // 0xFFFFFFFFFF seconds times 1000 would wrap to 4294966296 in 32 bits, which the upper bound
    // catches. The lower bound catches a wrap to a small delay, which would make the page reload
    // far too often.
    CommandOutcome out = logic.Command(0xFFFFFFFFFFull, HOST_CMD_REFRESH);
    EXPECT_GT(out.startRefreshTimerMs, 2000000000u);
    EXPECT_LE(out.startRefreshTimerMs, 0x7FFFFFFFu);
}

// Records which actions a command ran, in order.
struct Recorder {
    std::vector<std::string> calls;
    bool captureSends = false;

    // The callbacks capture this, so the recorder must stay in place for as long as the returned
    // actions are used. captureSends is read when the capture runs, so a test can change it after
    // building the actions.
    CommandActions Actions() {
        CommandActions a;
        a.goBack = [this] { calls.push_back("back"); };
        a.goForward = [this] { calls.push_back("forward"); };
        a.stop = [this] { calls.push_back("stop"); };
        a.reload = [this] { calls.push_back("reload"); };
        a.capture = [this] {
            calls.push_back("capture");
            return captureSends;
        };
        a.startRefreshTimer = [this](unsigned ms) { calls.push_back("start " + std::to_string(ms)); };
        a.stopRefreshTimer = [this] { calls.push_back("stop timer"); };
        a.setMuted = [this](bool muted) { calls.push_back(muted ? "mute" : "unmute"); };
        a.setZoom = [this](int percent) { calls.push_back("zoom " + std::to_string(percent)); };
        return a;
    }
};

TEST(ControlLogic, ExecuteRunsTheDecidedActionAndAnswers) {
    struct Case {
        std::uint64_t wParam;
        std::int64_t code;
        std::vector<std::string> calls;
        std::int64_t result;
    } cases[] = {
        {0, HOST_CMD_BACK, {}, 0},  // Back was never reported possible
        {0, HOST_CMD_STOP, {"stop"}, 0},
        {REFRESH_NOW, HOST_CMD_REFRESH, {"reload"}, 0},
        {REFRESH_TOGGLE, HOST_CMD_REFRESH, {"stop timer", "start 20000"}, 0},
        {REFRESH_QUERY, HOST_CMD_REFRESH, {}, 1},
        {REFRESH_TOGGLE, HOST_CMD_REFRESH, {"stop timer"}, 0},
        {7, HOST_CMD_REFRESH, {"stop timer", "start 7000"}, 0},
        {REFRESH_QUERY, HOST_CMD_REFRESH, {}, 1},
        {0, HOST_CMD_CAPTURE, {"capture"}, 0},
        {1, HOST_CMD_MUTE, {"mute"}, 0},
        {0, HOST_CMD_MUTE, {"unmute"}, 0},
        {50, HOST_CMD_ZOOM, {"zoom 50"}, 0},
        {300, HOST_CMD_ZOOM, {"zoom 300"}, 0},
        {49, HOST_CMD_ZOOM, {}, 0},  // outside what the program offers: the page stays as it is
        {301, HOST_CMD_ZOOM, {}, 0},
        {0x100000064, HOST_CMD_ZOOM, {}, 0},  // 100 in the low bits does not count
        {0, 9, {}, 0},
    };
    // One ControlLogic runs through all the rows, so they depend on their order: the first toggle
    // starts refresh, the query after it answers 1, the second toggle stops it, and the 7 starts
    // it again with 7000 ms. The zoom value 0x100000064 is 2^32 + 100 and would pass as 100 if it
    // were cut to 32 bits before the range check of 50 to 300.
    ControlLogic logic;
    Recorder recorder;
    const CommandActions actions = recorder.Actions();
    for (const Case& c : cases) {
        recorder.calls.clear();
        EXPECT_EQ(c.result, logic.Execute(c.wParam, c.code, actions)) << c.code << "/" << c.wParam;
        EXPECT_EQ(c.calls, recorder.calls) << c.code << "/" << c.wParam;
    }

    logic.SetForwardPossible(true);
    recorder.calls.clear();
    logic.Execute(0, HOST_CMD_FORWARD, actions);
    EXPECT_EQ(std::vector<std::string>{"forward"}, recorder.calls);
    recorder.captureSends = true;
    EXPECT_EQ(1, logic.Execute(0, HOST_CMD_CAPTURE, actions)) << "a record went to the shell";
    // A control without a capture (or any other) action answers 0 and does nothing.
    EXPECT_EQ(0, logic.Execute(0, HOST_CMD_CAPTURE, CommandActions{}));
    // Auto-refresh is still on from the row with 7, and the answer comes from that state, so no
    // callback is needed.
    EXPECT_EQ(1, logic.Execute(REFRESH_QUERY, HOST_CMD_REFRESH, CommandActions{}));
}

TEST(ControlLogic, AutoFillRunsOnlyWhileUserAndPasswordAreLeft) {
    ControlLogic logic;
    EXPECT_FALSE(logic.AutoFillDue());
    // The saved logins are pairs of password and site. Arming switches capture on even when there
    // is nothing to fill with.
    logic.Arm("", "alice", {{"", ""}});
    EXPECT_TRUE(logic.CaptureArmed());
    EXPECT_FALSE(logic.AutoFillDue()) << "a saved account with an empty password does not fill";

    logic.Arm("yzm", "alice", {{"secret", "http://g.cn"}});
    EXPECT_TRUE(logic.AutoFillDue());
    EXPECT_EQ("yzm", logic.Account().checkField);
    EXPECT_EQ("", logic.Account().password) << "no password before a form of its site was found";
    logic.Choose(logic.DecideFill({"http://g.cn"}).login);
    EXPECT_EQ("secret", logic.Account().password);
    EXPECT_EQ("http://g.cn", logic.Account().origin);
    // Nothing found while the page loads: try again.
    EXPECT_TRUE(logic.AfterFill(false, false, false, /*pageComplete=*/false));
    EXPECT_TRUE(logic.AutoFillDue());
    // Password written but no user field, page complete: stop, and never fill again.
    EXPECT_FALSE(logic.AfterFill(false, true, false, true));
    EXPECT_FALSE(logic.AutoFillDue());
    EXPECT_EQ("alice", logic.Account().user);

    logic.Arm("", "bob", {{"pw", "http://g.cn"}});
    // A complete fill ends the attempts although the page is still loading, whereas the empty
    // result further up asked for another try in that same state.
    EXPECT_FALSE(logic.AfterFill(true, true, true, false));
    EXPECT_FALSE(logic.AutoFillDue());
    logic.Disarm();
    EXPECT_FALSE(logic.CaptureArmed());
}

TEST(ControlLogic, APasswordWithoutASiteIsAskedAboutOnce) {
    const std::string page = "http://127.0.0.1:9000";
    ControlLogic logic;
    logic.Arm("", "alice", {{"secret", ""}});
    FillDecision decision = logic.DecideFill({page});
    // ASSERT ends the test on a wrong step, so the login index is not used from a decision that
    // picked none.
    ASSERT_EQ(FillDecision::Step::kAsk, decision.step);
    // Yes: the password now belongs to the page's site and is filled there.
    logic.RecordSite(decision.login, page);
    decision = logic.DecideFill({page});
    ASSERT_EQ(FillDecision::Step::kFill, decision.step);
    logic.Choose(decision.login);
    EXPECT_EQ(page, logic.Account().origin);
    EXPECT_EQ(FillDecision::Step::kRefuse, logic.DecideFill({"http://other.cn"}).step) << "and nowhere else";

    // No: nothing is filled in this control any more.
    logic.Arm("", "alice", {{"secret", ""}});
    logic.GiveUpFill();
    EXPECT_FALSE(logic.AutoFillDue());
    // Giving up holds although the password still has no site, which would otherwise lead to kAsk
    // again as it did above.
    EXPECT_EQ(FillDecision::Step::kNone, logic.DecideFill({page}).step);
}

TEST(ControlLogic, ARefusalIsToldOncePerSite) {
    ControlLogic logic;
    logic.Arm("", "alice", {{"secret", "http://g.cn"}});
    // Sites already told are remembered one by one, so a second site is still reported after the
    // first, and Arm clears that memory.
    EXPECT_TRUE(logic.FirstRefusal("http://evil.cn"));
    EXPECT_FALSE(logic.FirstRefusal("http://evil.cn"));
    EXPECT_TRUE(logic.FirstRefusal("http://evil2.cn"));
    logic.Arm("", "alice", {{"secret", "http://g.cn"}});
    EXPECT_TRUE(logic.FirstRefusal("http://evil.cn")) << "a new launch tells again";
}

}  // namespace
}  // namespace xyf
