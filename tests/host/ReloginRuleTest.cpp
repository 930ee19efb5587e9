#include "host/ReloginRule.h"

#include "TestUtil.h"
#include "host/ControlLogic.h"
#include "host/SessionFolderLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace xyf {
namespace {

using namespace std::chrono_literals;
using Verdict = ReloginRule::Verdict;
const ReloginRule::Clock::time_point t0{};

TEST(ReloginRule, NothingBeforeOurOwnSubmit) {
    ReloginRule rule;
    EXPECT_EQ(rule.FormBack(t0 + 1h), Verdict::kNothing);
}

TEST(ReloginRule, AFormBackWithinFifteenSecondsOfOurSubmitGivesUpForGood) {
    for (auto after : {0s, 1s, 14s}) {
        ReloginRule rule;
        rule.Submitted(t0);
        EXPECT_EQ(rule.FormBack(t0 + after), Verdict::kGiveUp) << after.count();
        EXPECT_TRUE(rule.GaveUp());
        // Said once; later forms change nothing.
        EXPECT_EQ(rule.FormBack(t0 + 1h), Verdict::kNothing);
    }
    ReloginRule rule;
    rule.Submitted(t0);
    EXPECT_EQ(rule.FormBack(t0 + 15s), Verdict::kLogIn);
}

TEST(ReloginRule, OnlyTheLoggedOutPageComingBackCounts) {
    // A site that keeps its login box on the logged-in page: the form right after our submit is
    // on a page with another title, and is no failed login.
    ReloginRule keepsBox;
    keepsBox.Submitted(t0, "乐园");
    EXPECT_EQ(keepsBox.FormBack(t0 + 1s, "乐园 - 当前登录：lisi"), Verdict::kNothing);
    EXPECT_FALSE(keepsBox.GaveUp());
    // The session ends: the logged-out page is back, and we log in again.
    EXPECT_EQ(keepsBox.FormBack(t0 + 5min, "乐园"), Verdict::kLogIn);

    // A wrong password brings the same page back at once.
    ReloginRule wrong;
    wrong.Submitted(t0, "乐园 - 登录");
    EXPECT_EQ(wrong.FormBack(t0 + 2s, "乐园 - 登录"), Verdict::kGiveUp);
}

TEST(ReloginRule, AtMostThreeLoginsInAnyTenMinutes) {
    ReloginRule rule;
    auto now = t0;
    rule.Submitted(now);
    for (int i = 0; i < 3; ++i) {
        now += 1min;
        ASSERT_EQ(rule.FormBack(now), Verdict::kLogIn) << i;
        rule.Submitted(now);
    }
    // The fourth within ten minutes of the first: give up.
    EXPECT_EQ(rule.FormBack(now + 1min), Verdict::kGiveUp);

    // Spread out, logins go on: the oldest leaves the window.
    ReloginRule spread;
    now = t0;
    spread.Submitted(now);
    for (int i = 0; i < 6; ++i) {
        now += 4min;
        ASSERT_EQ(spread.FormBack(now), Verdict::kLogIn) << i;
        spread.Submitted(now);
    }
}

TEST(ControlLogicRelogin, ArmsTheSubmittedLoginAgainOnlyWhenAllowed) {
    ControlLogic logic;
    logic.Arm("", "zhangsan", {{"pw", "http://a.cn"}});
    logic.EnableRelogin(true);
    EXPECT_FALSE(logic.ReloginWatching()) << "nothing submitted yet";
    logic.Choose(0);
    logic.FillSubmitted(t0);
    logic.AfterFill(true, true, true, true);
    EXPECT_FALSE(logic.AutoFillDue());
    ASSERT_TRUE(logic.ReloginWatching());

    // Only the account's own site gets it again.
    EXPECT_EQ(logic.DecideRelogin({"http://b.cn"}).step, FillDecision::Step::kRefuse);
    EXPECT_EQ(logic.DecideRelogin({}).step, FillDecision::Step::kNone);
    EXPECT_EQ(logic.DecideRelogin({"http://a.cn"}).step, FillDecision::Step::kFill);
    ASSERT_EQ(logic.LoginFormBack(t0 + 1min), Verdict::kLogIn);
    EXPECT_TRUE(logic.AutoFillDue());
    EXPECT_EQ(logic.DecideFill({"http://a.cn"}).step, FillDecision::Step::kFill);
    logic.Choose(0);
    EXPECT_EQ(logic.Account().user, "zhangsan");
    EXPECT_EQ(logic.Account().password, "pw");

    // A wrong password: the form is back at once; the tab stops watching.
    logic.FillSubmitted(t0 + 1min);
    logic.AfterFill(true, true, true, true);
    EXPECT_EQ(logic.LoginFormBack(t0 + 1min + 3s), Verdict::kGiveUp);
    EXPECT_FALSE(logic.ReloginWatching());
    EXPECT_FALSE(logic.AutoFillDue());
}

TEST(ControlLogicRelogin, OffByTheSettingAndForFormsWithACheckField) {
    ControlLogic off;
    off.Arm("", "u", {{"pw", "http://a.cn"}});
    off.Choose(0);
    off.FillSubmitted(t0);
    EXPECT_FALSE(off.ReloginWatching());

    ControlLogic check;
    check.EnableRelogin(true);
    check.Arm("yzm", "u", {{"pw", "http://a.cn"}});
    check.Choose(0);
    check.FillSubmitted(t0);
    EXPECT_FALSE(check.ReloginWatching()) << "the player types the code: we never submitted";
}

TEST(SessionFolderLock, OneHolderAtATimeAndOnlyOnAPrivateFolder) {
    test::TempDir dir;
    const std::string folder = dir / "s";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    {
        SessionFolderLock first(folder);
        EXPECT_TRUE(first.Held());
        SessionFolderLock second(folder);
        EXPECT_FALSE(second.Held()) << "a second host of the account gets an empty session";
        SessionFolderLock moved(std::move(first));
        EXPECT_TRUE(moved.Held());
        EXPECT_FALSE(SessionFolderLock(folder).Held());
    }
    EXPECT_TRUE(SessionFolderLock(folder).Held()) << "released with its holder";

    const std::string open = dir / "open";
    ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    const std::string link = dir / "link";
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    for (const std::string& bad : {std::string(), dir / "missing", open, link})
        EXPECT_FALSE(SessionFolderLock(bad).Held()) << bad;
}

}  // namespace
}  // namespace xyf
