/*
 * Drives TabFlow against a scripted tab window and checks the tab list, the active index and the
 * order of the calls the flow makes. A test fills the host list, queues the dialog answers, calls
 * the flow and then compares the outcome, often as a log that names host ids. The window keeps its
 * state between calls, so later steps of a test build on the earlier ones. Activation and removal
 * really change the host list and the active index, which lets the tests follow how indices shift.
 */
#include "shell/tabs/TabFlow.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace xyf {
namespace {

// A tab list of host ids with a log of what the flow asked the window to do.
class FakeTabWindow : public TabWindow {
public:
    std::vector<TabKey> hosts;
    int active = -1;
    // A dialog takes one answer from the front, and nullopt stands for Cancel. Calling front() on
    // an empty deque is undefined, so a test has to queue an answer for each dialog it expects.
    std::deque<std::optional<std::string>> passwordAnswers;
    std::deque<std::optional<std::string>> intervalAnswers;
    bool confirmAnswer = false;
    int passwordAsked = 0;
    int confirmAsked = 0;
    std::string proposedInterval;
    std::function<void()> duringDialog;  // host messages handled while a dialog is modal
    std::vector<std::string> log;
    int autoRefresh = 0;
    // Incremented before use, so the first host is 101. Ids are not reused after a removal, which
    // keeps log entries unambiguous.
    TabKey nextHost = 100;

    // Appends hosts and makes the last one active without going through the flow, so nothing is
    // logged. On an empty window AddTabs(3) gives 101, 102, 103 and active index 2.
    void AddTabs(int n) {
        for (int i = 0; i < n; ++i) hosts.push_back(++nextHost);
        active = static_cast<int>(hosts.size()) - 1;
    }

    int TabCount() const override { return static_cast<int>(hosts.size()); }
    // at() throws on a bad index, so a flow that asks for a tab already gone fails the test
    // instead of reading past the end.
    TabKey HostOf(int index) const override { return hosts.at(index); }
    int ActiveIndex() const override { return active; }
    void SetActiveIndex(int index) override { active = index; }
    std::optional<std::string> AskPassword() override {
        ++passwordAsked;
        RunDuringDialog();
        auto a = passwordAnswers.front();
        passwordAnswers.pop_front();
        return a;
    }
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override {
        ++confirmAsked;
        // The wording is checked on each call, so a test that closes a locked tab covers the text,
        // caption and buttons as well.
        EXPECT_EQ(text, "是否要关闭已锁定的标签？");
        EXPECT_EQ(caption, "确认");
        EXPECT_EQ(buttons, MessageButtons::YesNo);
        return confirmAnswer ? kResultYes : kResultNo;
    }
    std::optional<std::string> AskRefreshInterval(const std::string& proposed) override {
        proposedInterval = proposed;
        RunDuringDialog();
        auto a = intervalAnswers.front();
        intervalAnswers.pop_front();
        return a;
    }
    void ShowTabState(int index) override { Log("state", index); }
    void FreezeDrawing(bool frozen) override { log.push_back(frozen ? "freeze" : "thaw"); }
    void HideHost(int index) override { Log("hide", index); }
    void PlaceHost(int index, bool show) override { Log(show ? "show" : "place-hidden", index); }
    // Logs before erasing because the entry looks the host up by its index. The active index is
    // left as it is, so correcting it after a removal is up to the flow.
    void RemoveTab(int index) override {
        Log("close", index);
        hosts.erase(hosts.begin() + index);
    }
    void OpenHomeTab() override { log.push_back("home"); }
    void RepaintTabBar() override {}
    // The index is ignored: one switch answers for all tabs.
    bool AutoRefreshOn(int) const override { return autoRefresh != 0; }
    void PostRefresh(int index, RefreshCommand command, long interval) override {
        // The numeric value of the command picks the name, so this order must match the
        // enumerators of RefreshCommand. For commands other than kInterval, -1 keeps the number
        // out of the log entry.
        const char* names[] = {"now", "toggle", "interval"};
        Log(names[static_cast<int>(command)], index, command == RefreshCommand::kInterval ? interval : -1);
    }

private:
    // Clears the callback after the run, so it acts during one dialog only and a later prompt does
    // not add tabs again.
    void RunDuringDialog() {
        if (duringDialog) duringDialog();
        duringDialog = nullptr;
    }
    // Entries name the host, not the index, so they stay readable across removals.
    void Log(const char* what, int index, long extra = -1) {
        std::string s = std::string(what) + " " + std::to_string(hosts.at(index));
        if (extra >= 0) s += " " + std::to_string(extra);
        log.push_back(s);
    }
};

using Log = std::vector<std::string>;

// The last tab, index 2, is activated while the closing one still exists. Erasing index 0 then
// moves host 103 from 2 to 1, so the active index has to drop by one. As 103 is now the last tab,
// only the previous button stays enabled.
TEST(TabFlowTest, ClosingTheActiveFirstOfThreeActivatesTheLastAndShiftsTheIndex) {
    FakeTabWindow w;
    w.AddTabs(3);  // hosts 101, 102, 103
    w.active = 0;
    TabFlow flow(w);
    flow.Close(0);
    // The swap of hosts happens between freeze and thaw, and the tab is removed only after that.
    EXPECT_EQ(w.log, (Log{"state 103", "freeze", "hide 101", "show 103", "thaw", "close 101"}));
    EXPECT_EQ(w.hosts, (std::vector<TabKey>{102, 103}));
    EXPECT_EQ(w.active, 1);
    EXPECT_TRUE(flow.Bar().buttons[kPreviousTabButton].enabled);
    EXPECT_FALSE(flow.Bar().buttons[kNextTabButton].enabled);
}

// A tab closed before the active one lowers the active index (2 becomes 1), and one closed after
// it leaves the index alone. When the active tab itself goes, its left neighbour takes over, as in
// {1, 1, 0} and {2, 2, 1}.
TEST(TabFlowTest, ClosingKeepsTheActiveTabWhenAnotherGoes) {
    struct Case {
        int active, closed, activeAfter;
    } cases[] = {{2, 0, 1}, {0, 2, 0}, {1, 1, 0}, {2, 2, 1}};
    for (const Case& c : cases) {
        FakeTabWindow w;
        w.AddTabs(3);
        w.active = c.active;
        // Read before the close, because indices into the host list shift afterwards.
        TabKey expectedHost = c.closed == c.active ? w.hosts[c.closed == 0 ? 2 : c.closed - 1]
                                                          : w.hosts[c.active];
        TabFlow(w).Close(c.closed);
        // An assertion, not an expectation, since the next line uses the active index to read the
        // host list.
        ASSERT_EQ(w.active, c.activeAfter) << c.active << "/" << c.closed;
        EXPECT_EQ(w.hosts[w.active], expectedHost) << c.active << "/" << c.closed;
    }
}

// With one tab the successor is the closing tab itself, so it goes through activation and asks for
// its password. The two prompts counted are the one from Protect and the one from Close.
TEST(TabFlowTest, ClosingTheOnlyTabOpensAHomeTabAfterAskingItsPassword) {
    FakeTabWindow w;
    w.AddTabs(1);
    TabFlow flow(w);
    w.passwordAnswers = {std::string("secret")};
    flow.Protect(0);
    w.log.clear();

    w.passwordAnswers = {std::nullopt};  // cancelled: the tab still goes
    flow.Close(0);
    EXPECT_EQ(w.passwordAsked, 2);
    EXPECT_EQ(w.log, (Log{"state 101", "freeze", "hide 101", "place-hidden 101", "thaw", "close 101", "home"}));
    EXPECT_TRUE(w.hosts.empty());
    EXPECT_EQ(w.active, -1);
    flow.Close(0);  // nothing left to close
    EXPECT_EQ(w.log.back(), "home");
}

// On No, the tab list, the active index and the log stay untouched. After Yes, host 102 moves to
// index 0; a lock kept by index would now make the last Close ask a third time.
TEST(TabFlowTest, LockedTabsCloseOnlyOnYes) {
    FakeTabWindow w;
    w.AddTabs(2);
    TabFlow flow(w);
    flow.ToggleLock(0);
    EXPECT_TRUE(flow.Locked(0));

    flow.Close(0);
    EXPECT_EQ(w.confirmAsked, 1);
    EXPECT_EQ(w.hosts.size(), 2u);
    EXPECT_EQ(w.active, 1);
    EXPECT_TRUE(w.log.empty());

    w.confirmAnswer = true;
    flow.Close(0);
    EXPECT_EQ(w.hosts, (std::vector<TabKey>{102}));
    EXPECT_EQ(w.active, 0);
    flow.Close(0);  // the lock went with its tab
    EXPECT_EQ(w.confirmAsked, 2);
}

// An index below zero goes to the last tab and one equal to the count goes to the first: with
// three tabs -1 gives 2 and 3 gives 0. An empty window gets no calls.
TEST(TabFlowTest, ActivationWrapsAroundAndUpdatesTheButtons) {
    FakeTabWindow w;
    w.AddTabs(3);
    w.active = 0;
    TabFlow flow(w);
    flow.Activate(-1);
    EXPECT_EQ(w.active, 2);
    EXPECT_FALSE(flow.Bar().buttons[kNextTabButton].enabled);
    flow.Activate(3);
    EXPECT_EQ(w.active, 0);
    EXPECT_FALSE(flow.Bar().buttons[kPreviousTabButton].enabled);
    EXPECT_TRUE(flow.Bar().buttons[kNextTabButton].enabled);

    FakeTabWindow empty;
    TabFlow(empty).Activate(0);
    EXPECT_TRUE(empty.log.empty());
}

TEST(TabFlowTest, ProtectedTabsShowOnlyForTheExactPassword) {
    FakeTabWindow w;
    w.AddTabs(2);
    TabFlow flow(w);
    w.passwordAnswers = {std::string("Secret")};
    flow.Protect(0);
    EXPECT_EQ(w.log, (Log{"hide 101"}));
    EXPECT_TRUE(flow.Protected(0));

    // Wrong case and Cancel: the tab becomes active but stays hidden and protected.
    for (std::optional<std::string> answer : {std::optional<std::string>("secret"), std::optional<std::string>()}) {
        // Each round starts from the other tab, so that activating tab 0 has host 102 to hide.
        w.active = 1;
        w.log.clear();
        w.passwordAnswers = {answer};
        flow.Activate(0);
        EXPECT_EQ(w.active, 0);
        EXPECT_EQ(w.log, (Log{"state 101", "freeze", "hide 102", "place-hidden 101", "thaw"}));
        EXPECT_TRUE(flow.Protected(0));
        w.log.clear();
        flow.PanelResized();  // a protected tab is not shown by a resize either
        EXPECT_TRUE(w.log.empty());
    }

    w.active = 1;
    w.passwordAnswers = {std::string("Secret")};
    flow.Activate(0);
    EXPECT_EQ(w.log.back(), "thaw");
    EXPECT_EQ(w.log[w.log.size() - 2], "show 101");
    EXPECT_FALSE(flow.Protected(0));
    flow.Activate(1);
    flow.Activate(0);  // no longer asks
    // One prompt from Protect, two refused answers and the accepted one. The right password lifts
    // the protection for good, so the last activation adds none.
    EXPECT_EQ(w.passwordAsked, 4);
}

// An empty text hides the host at once but does not count as protection, so the next resize shows
// it again. Cancel differs: it does not even hide the host.
TEST(TabFlowTest, AnEmptyProtectionPasswordHidesUntilTheNextResize) {
    FakeTabWindow w;
    w.AddTabs(1);
    TabFlow flow(w);
    w.passwordAnswers = {std::string()};
    flow.Protect(0);
    EXPECT_FALSE(flow.Protected(0));
    EXPECT_EQ(w.log, (Log{"hide 101"}));
    flow.PanelResized();
    EXPECT_EQ(w.log.back(), "show 101");

    w.log.clear();
    w.passwordAnswers = {std::nullopt};  // Cancel protects nothing
    flow.Protect(0);
    EXPECT_TRUE(w.log.empty());
}

// The host to hide has to be looked up after the dialog returns. Host 102 was active when Activate
// was called, but 103 is active by the time the password is in, so 103 is the one hidden. Index 0
// still means host 101 because new tabs are appended.
TEST(TabFlowTest, ATabRegisteringDuringThePasswordDialogKeepsTheTargetRight) {
    FakeTabWindow w;
    w.AddTabs(2);
    TabFlow flow(w);
    w.passwordAnswers = {std::string("pw")};
    flow.Protect(0);
    w.log.clear();
    w.passwordAnswers = {std::string("pw")};
    w.duringDialog = [&] { w.AddTabs(1); };  // host 103 registers and becomes active
    flow.Activate(0);
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(w.log, (Log{"state 101", "freeze", "hide 103", "show 101", "thaw"}));
}

TEST(TabFlowTest, RegistrationHidesThePreviousTab) {
    FakeTabWindow w;
    w.AddTabs(1);
    TabFlow flow(w);
    // The argument is the index that was active before the registration; -1 means there is no
    // earlier tab to hide. The new host must already be in the list.
    flow.TabRegistered(-1);
    EXPECT_EQ(w.log, (Log{"show 101"}));
    w.AddTabs(1);
    flow.TabRegistered(0);
    EXPECT_EQ(w.log, (Log{"show 101", "hide 101", "show 102"}));
    EXPECT_TRUE(flow.Bar().buttons[kPreviousTabButton].enabled);
}

TEST(TabFlowTest, MouseOnTheTabBar) {
    FakeTabWindow w;
    w.AddTabs(3);
    TabFlow flow(w);
    EXPECT_EQ(flow.MouseDown(-4, MouseButton::kLeft, false), TabBarAction::kNone);  // buttons act on release
    EXPECT_EQ(w.active, 2);
    EXPECT_EQ(flow.MouseDown(0, MouseButton::kLeft, false), TabBarAction::kNone);
    EXPECT_EQ(w.active, 0);
    // A right press remembers the tab for the menu without activating it.
    EXPECT_EQ(flow.MouseDown(1, MouseButton::kRight, false), TabBarAction::kOpenTabMenu);
    EXPECT_EQ(flow.RememberedIndex(), 1);
    EXPECT_EQ(w.active, 0);

    // Negative hits are the bar's buttons: -3 moves one tab on, -4 one tab back, and -5 further
    // down closes the active tab, here host 103. Full screen is only reported to the caller.
    flow.MouseUp(-3);
    EXPECT_EQ(w.active, 1);
    flow.MouseUp(-4);
    flow.MouseUp(-4);
    EXPECT_EQ(w.active, 2);  // before the first is the last
    EXPECT_EQ(flow.MouseUp(-2), TabBarAction::kFullScreen);
    EXPECT_EQ(flow.MouseUp(-1), TabBarAction::kNone);
    flow.MouseUp(-5);
    EXPECT_EQ(w.hosts, (std::vector<TabKey>{101, 102}));

    // A double click: the first press activates, the second closes.
    flow.MouseDown(0, MouseButton::kLeft, false);
    flow.MouseDown(0, MouseButton::kLeft, true);
    EXPECT_EQ(w.hosts, (std::vector<TabKey>{102}));
}

// The whole text has to be a number, apart from spaces around it, so "3x" gives the minimum. A
// number too large for 32 bits also gives 20, while 2147483647 still parses and is cut to the
// maximum.
TEST(TabFlowTest, RefreshIntervalTextBecomesAtLeastTwenty) {
    struct Case {
        const char* text;
        long seconds;
    } cases[] = {{"45", 45}, {"20", 20}, {"19", 20}, {"-5", 20}, {"", 20}, {"abc", 20}, {"3x", 20},
                 {" 60 ", 60}, {"99999999999", 20},  // past 32 bits: not a number
                 {"2147483647", kMaxRefreshInterval}};  // would overflow the host's milliseconds
    for (const Case& c : cases) EXPECT_EQ(ParseRefreshInterval(c.text), c.seconds) << c.text;
}

TEST(TabFlowTest, RefreshMenus) {
    FakeTabWindow w;
    w.AddTabs(5);
    TabFlow flow(w);
    flow.RefreshAll();
    EXPECT_EQ(w.log, (Log{"now 101", "now 102", "now 103", "now 104", "now 105"}));

    w.log.clear();
    EXPECT_FALSE(flow.AutoRefreshChecked(1));
    w.autoRefresh = 1;
    EXPECT_TRUE(flow.ActiveAutoRefreshChecked());
    // The window would answer true for any index here, so the false comes from the flow's own
    // check of the range.
    EXPECT_FALSE(flow.AutoRefreshChecked(7));  // none for a tab that is gone
    flow.ToggleAutoRefresh(1);
    EXPECT_EQ(w.log, (Log{"toggle 102"}));

    // The dialog proposes the interval the host runs with: 20 until the shell sets another.
    w.log.clear();
    // The accepted 60 is what the second dialog proposes. Cancel posts nothing, and 5 is raised to
    // 20, so three dialogs leave two log entries.
    w.intervalAnswers = {std::string("60"), std::nullopt, std::string("5")};
    flow.AskAndSetRefreshInterval(1);
    EXPECT_EQ(w.proposedInterval, "20");
    flow.AskAndSetRefreshInterval(1);
    EXPECT_EQ(w.proposedInterval, "60");
    flow.AskAndSetRefreshInterval(1);
    EXPECT_EQ(w.log, (Log{"interval 102 60", "interval 102 20"}));
}

// The target is looked up after the dialog closes: host 102 is active when it opens, 103 when it
// is confirmed. Without tabs no dialog opens, so the proposed text stays empty.
TEST(TabFlowTest, TheDropDownIntervalGoesToTheTabActiveOnOk) {
    FakeTabWindow w;
    w.AddTabs(2);
    TabFlow flow(w);
    w.intervalAnswers = {std::string("30")};
    w.duringDialog = [&] { w.AddTabs(1); };
    flow.AskAndSetActiveRefreshInterval();
    EXPECT_EQ(w.log, (Log{"interval 103 30"}));

    FakeTabWindow empty;
    TabFlow(empty).AskAndSetActiveRefreshInterval();
    EXPECT_TRUE(empty.proposedInterval.empty());
}

}  // namespace
}  // namespace xyf
