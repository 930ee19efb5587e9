/*
 * Runs the tab logic and the toolbar commands against a test shell on a message bus, with
 * in-process windows acting as the hosts. Each host registers with the shell, which gives it a
 * tab; TabFlow or the toolbar helpers then act through the shell's protocol object, and the host's
 * handler records what arrives. Posted commands reach a host only once the main loop runs, so the
 * tests wait for a count before comparing the lists. Tab state kept by the shell can be checked at
 * once.
 */
#include "shell/tabs/ProtocolTabs.h"

#include "platform/BusTestSupport.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

using namespace test;

// The widget side of TabWindow: only what the logic needs to run.
class QuietTabWindow : public ProtocolTabWindow {
public:
    using ProtocolTabWindow::ProtocolTabWindow;
    std::optional<std::string> AskPassword() override { return std::nullopt; }
    std::optional<std::string> AskRefreshInterval(const std::string&) override { return interval; }
    // Yes to every question, so that nothing the logic asks can hold up a close.
    int ShowMessageBox(const std::string&, const std::string&, MessageButtons) override { return kResultYes; }
    void ShowTabState(int) override {}
    void FreezeDrawing(bool) override {}
    void HideHost(int) override {}
    void PlaceHost(int, bool) override {}
    void OpenHomeTab() override { ++homeTabs; }
    void RepaintTabBar() override {}

    std::optional<std::string> interval;
    int homeTabs = 0;
};

// In-process hosts registered with the shell, recording what reaches them.
struct Host {
    WindowHandle window;
    std::vector<std::pair<std::uint64_t, std::int64_t>> commands;  // wParam, lParam
    int closes = 0;
};

class ProtocolTabsTest : public ::testing::Test {
protected:
    RuntimeDir runtime;
    TestShell shell{""};
    std::vector<std::unique_ptr<Host>> hosts;

    Host& Register() {
        auto h = std::make_unique<Host>();
        // The handler keeps this raw pointer, and callers keep the returned reference. Both
        // survive growth of the vector, because each Host has its own heap allocation and only the
        // unique_ptr moves.
        Host* raw = h.get();
        raw->window = shell.bus->CreateWindow([raw](const BusMessage& m) -> std::int64_t {
            if (m.msg == WM_CLOSE) ++raw->closes;
            if (m.msg == WM_HOST_COMMAND) {
                raw->commands.emplace_back(m.wParam, m.lParam);
                // The one command with an answer of its own; CaptureActiveTab passes this 1 on to
                // its callback.
                if (m.lParam == HOST_CMD_CAPTURE) return 1;
            }
            return 0;
        }, shell.panel2);
        shell.bus->SetWindowText(raw->window, "game");
        // Sent rather than posted: the tests count the tabs straight after registering, without
        // running the main loop.
        shell.bus->Send(shell.main, WM_HOST_REGISTER, 0, raw->window.id);
        hosts.push_back(std::move(h));
        return *raw;
    }

    std::size_t CommandsSeen() const {
        std::size_t n = 0;
        for (const auto& h : hosts) n += h->commands.size();
        return n;
    }
};

using Commands = std::vector<std::pair<std::uint64_t, std::int64_t>>;

TEST_F(ProtocolTabsTest, TabLogicDrivesTheHostsThroughTheProtocol) {
    Host& a = Register();
    Host& b = Register();
    ASSERT_EQ(shell.TabCount(), 2u);
    QuietTabWindow window(*shell.proto);
    TabFlow flow(window);
    EXPECT_EQ(window.HostOf(0), TabKeyOf(a.window));
    // The host registered last is the active one, so b is active and a is tab 0.
    EXPECT_EQ(window.ActiveIndex(), 1);

    flow.RefreshAll();
    ASSERT_TRUE(RunUntil([&] { return CommandsSeen() == 2; }));  // posts arrive from the main loop
    // The check marks come from what the shell knows, without asking the hosts: its own
    // commands show at once.
    EXPECT_FALSE(flow.ActiveAutoRefreshChecked());
    window.interval = "45";
    // The typed "45" reaches host a as the number 45 in wParam, and an interval set this way also
    // ticks the tab's auto refresh mark.
    flow.AskAndSetRefreshInterval(0);
    flow.ToggleActiveAutoRefresh();
    EXPECT_TRUE(flow.ActiveAutoRefreshChecked());
    EXPECT_TRUE(flow.AutoRefreshChecked(0));
    flow.ToggleActiveAutoRefresh();
    EXPECT_FALSE(flow.ActiveAutoRefreshChecked());
    // Two refreshes from RefreshAll, one interval and two toggles make five.
    ASSERT_TRUE(RunUntil([&] { return CommandsSeen() == 5; }));
    EXPECT_EQ(a.commands, (Commands{{REFRESH_NOW, HOST_CMD_REFRESH}, {45, HOST_CMD_REFRESH}}));
    // Both toggles look the same on the wire; whether refresh is now on or off is tracked on the
    // shell's side.
    EXPECT_EQ(b.commands, (Commands{{REFRESH_NOW, HOST_CMD_REFRESH}, {REFRESH_TOGGLE, HOST_CMD_REFRESH},
                                    {REFRESH_TOGGLE, HOST_CMD_REFRESH}}));

    // Closing the active tab: the other one becomes active, the closed host gets WM_CLOSE.
    flow.Close(1);
    EXPECT_EQ(b.closes, 1);
    EXPECT_EQ(shell.TabCount(), 1u);
    EXPECT_EQ(window.ActiveIndex(), 0);
    flow.Close(0);
    EXPECT_EQ(a.closes, 1);
    // With no tab left the active index is -1, and closing the last tab opens the home tab once.
    EXPECT_EQ(window.ActiveIndex(), -1);
    EXPECT_EQ(window.homeTabs, 1);
}

TEST_F(ProtocolTabsTest, ToolbarCommandsGoToTheActiveTabOnly) {
    EXPECT_FALSE(PostToActiveTab(*shell.proto, HostCommand::kBack));  // no tab yet
    EXPECT_FALSE(CaptureActiveTab(*shell.proto, {}));
    Host& a = Register();
    Host& b = Register();
    for (HostCommand c : {HostCommand::kBack, HostCommand::kForward, HostCommand::kStop, HostCommand::kRefreshNow})
        EXPECT_TRUE(PostToActiveTab(*shell.proto, c));
    EXPECT_EQ(AnswerOf([&](CommandDone done) { return CaptureActiveTab(*shell.proto, std::move(done)); }), 1);
    ASSERT_TRUE(RunUntil([&] { return b.commands.size() == 5; }));
    // The capture was issued last but is recorded first: the four posts were still waiting for the
    // main loop when it went through.
    EXPECT_EQ(b.commands, (Commands{{0, HOST_CMD_CAPTURE}, {0, HOST_CMD_BACK}, {0, HOST_CMD_FORWARD},
                                    {0, HOST_CMD_STOP}, {REFRESH_NOW, HOST_CMD_REFRESH}}));
    EXPECT_TRUE(a.commands.empty());
}

}  // namespace
}  // namespace xyf
