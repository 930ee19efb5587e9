// The shell with tab hosts that stop answering (SIGSTOP): nothing waits on them, the hang watch
// marks them and unmarks them, and a hung host is ended when its tab closes or starts again.
#include "platform/BusTestSupport.h"

namespace xyf::test {
namespace {

// Test-only message: the host reports the registration reply it read.
constexpr std::uint32_t kReportReply = 0x9000;

std::vector<std::string> HostArgs(const TestShell& shell, const std::string& location) {
    return {XYF_BUS_PEER, "host", shell.paths.socket, std::to_string(shell.panel2.id), location};
}

class HungHostTest : public ::testing::Test {
protected:
    RuntimeDir runtime;
    std::vector<pid_t> children;
    // Short enough for a test, long enough for a busy machine to answer in.
    TestShell shell{XYF_BUS_PEER, {}, {}, "http://test.invalid/", {200ms, 1500ms}};
    std::vector<int> hungChanges;
    guint watch = 0;

    void SetUp() override {
        shell.bus->onPeerGone = [this](std::uint32_t c) { shell.proto->ConnectionGone(c); };
        shell.proto->onHungChanged = [this](int index) { hungChanges.push_back(index); };
        // The main window's period.
        watch = g_timeout_add(50, [](gpointer p) -> gboolean {
            static_cast<ShellProtocol*>(p)->WatchHosts(ShellProtocol::Clock::now());
            return G_SOURCE_CONTINUE;
        }, shell.proto.get());
    }
    void TearDown() override {
        g_source_remove(watch);
        for (pid_t p : children) {
            ::kill(p, SIGCONT);
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
    }
    pid_t StartHost(const std::string& location, const std::map<std::string, std::string>& env = {}) {
        const std::size_t tabs = shell.TabCount();
        pid_t pid = Spawn(HostArgs(shell, location), env);
        children.push_back(pid);
        EXPECT_TRUE(RunUntil([&] { return shell.TabCount() == tabs + 1; }));
        return pid;
    }
    bool Hung(int index) const { return shell.proto->Tabs()[index].hung; }
};

TEST_F(HungHostTest, AHostStoppedWhileItRegistersHoldsUpNeitherTheShellNorTheOtherHosts) {
    // The first registration to arrive finds its host stopped.
    bool stopped = false;
    std::chrono::steady_clock::duration handling{};
    shell.bus->SetHandler(shell.main, [&](const BusMessage& m) -> std::int64_t {
        shell.seen.push_back(m);
        if (m.msg != WM_HOST_REGISTER || stopped) return shell.proto->HandleMessage(m);
        stopped = true;
        ::kill(shell.bus->PeerPid(m.connection), SIGSTOP);
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t result = shell.proto->HandleMessage(m);
        handling = std::chrono::steady_clock::now() - start;
        return result;
    });
    const pid_t a = Spawn(HostArgs(shell, "a"), {{"XYF_PEER_REPORT", "1"}});
    children.push_back(a);
    ASSERT_TRUE(RunUntil([&] { return stopped; }));
    EXPECT_LT(handling, 1s);
    // Another host registers meanwhile and gets its tab.
    StartHost("b");
    ASSERT_EQ(shell.TabCount(), 1u);
    EXPECT_EQ(shell.proto->Tabs()[0].location, "b");

    // Running again, the first host gets its tab and its reply.
    ::kill(a, SIGCONT);
    ASSERT_TRUE(RunUntil([&] { return !shell.Seen(kReportReply).empty(); }));
    ASSERT_EQ(shell.TabCount(), 2u);
    EXPECT_EQ(shell.proto->Tabs()[1].location, "a");
    EXPECT_EQ(shell.proto->ActiveIndex(), 1);
    EXPECT_EQ(shell.Seen(kReportReply)[0].payload, "a||||0");
}

TEST_F(HungHostTest, ASendNobodyWaitsForIsAnsweredWhenTheHostRunsAgain) {
    pid_t a = StartHost("a");
    const WindowHandle host = shell.proto->Tabs()[0].host;
    ::kill(a, SIGSTOP);
    std::optional<SendOutcome> out;
    shell.bus->SendAsync(host, WM_HOST_COMMAND, REFRESH_QUERY, HOST_CMD_REFRESH, {}, 60s,
                         [&](SendOutcome o) { out = std::move(o); });
    EXPECT_FALSE(RunUntil([&] { return out.has_value(); }, 500ms));
    ::kill(a, SIGCONT);
    ASSERT_TRUE(RunUntil([&] { return out.has_value(); }));
    EXPECT_TRUE(out->answered);
    EXPECT_EQ(out->result, 0);

    // A window that is gone: unanswered, and told from the loop, not inside the call.
    out.reset();
    shell.bus->SendAsync({0x7fff0000, 0}, WM_HOST_COMMAND, REFRESH_QUERY, HOST_CMD_REFRESH, {}, 60s,
                         [&](SendOutcome o) { out = std::move(o); });
    EXPECT_FALSE(out.has_value());
    ASSERT_TRUE(RunUntil([&] { return out.has_value(); }));
    EXPECT_FALSE(out->answered);
}

TEST_F(HungHostTest, AStoppedHostIsMarkedWhileTheOthersGoOnAndUnmarkedWhenItAnswers) {
    pid_t a = StartHost("a", {{"XYF_PEER_TITLE", "游戏 A"}});
    StartHost("b");
    ASSERT_TRUE(RunUntil([&] { return shell.proto->Tabs()[0].title == "游戏 A"; }));
    // The shell's own refresh command shows at once; the host's answers keep it so.
    shell.proto->PostCommand(0, HOST_CMD_REFRESH, REFRESH_TOGGLE);
    EXPECT_TRUE(shell.proto->Tabs()[0].autoRefresh);

    ::kill(a, SIGSTOP);
    ASSERT_TRUE(RunUntil([&] { return Hung(0); }, 20s));
    EXPECT_EQ(hungChanges, std::vector<int>{0});
    EXPECT_FALSE(Hung(1));
    EXPECT_TRUE(shell.proto->Tabs()[0].autoRefresh);
    // A title refresh waits on nobody: the stopped host keeps its caption.
    shell.bus->Send(shell.main, WM_HOST_TITLES, 0, 0);
    EXPECT_TRUE(RunUntil([&] { return shell.proto->Tabs()[1].title == "b"; }));
    EXPECT_EQ(shell.proto->Tabs()[0].title, "游戏 A");

    // "等待": unmarked at once, marked again when it still does not answer.
    shell.proto->WaitForHost(0, ShellProtocol::Clock::now());
    EXPECT_FALSE(Hung(0));
    ASSERT_TRUE(RunUntil([&] { return Hung(0); }, 20s));

    ::kill(a, SIGCONT);
    ASSERT_TRUE(RunUntil([&] { return !Hung(0); }, 20s));
    EXPECT_EQ(hungChanges, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(shell.proto->Tabs()[0].autoRefresh);
}

TEST_F(HungHostTest, AHungHostEndsToStartAgainAndAClosedOneThatDoesNotAnswerIsEnded) {
    pid_t a = StartHost("a");
    pid_t b = StartHost("b");
    pid_t c = StartHost("c");
    int endedIndex = -1;
    shell.proto->onHostEnded = [&](int index) { endedIndex = index; };
    int closeUnanswered = 0;
    shell.proto->onCloseUnanswered = [&] { ++closeUnanswered; };

    // "重新开始" on the hung tab: its process is ended and the tab is there to start again.
    ::kill(a, SIGSTOP);
    ASSERT_TRUE(RunUntil([&] { return Hung(0); }, 20s));
    EXPECT_FALSE(shell.proto->EndHungHost(5));
    ASSERT_TRUE(shell.proto->EndHungHost(0));
    EXPECT_EQ(WaitExit(a), 128 + SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return endedIndex == 0; }));
    EXPECT_TRUE(shell.proto->Tabs()[0].ended);
    EXPECT_TRUE(shell.proto->Tabs()[0].restartWhenEnded);
    EXPECT_FALSE(Hung(0));
    EXPECT_TRUE(shell.proto->MarkRestarting(0));
    EXPECT_FALSE(shell.proto->Tabs()[0].restartWhenEnded);

    // Closed while stopped but not yet seen hung: the tab goes at once, the host once its time is up.
    ::kill(b, SIGSTOP);
    shell.proto->CloseTab(1);
    EXPECT_EQ(shell.TabCount(), 2u);
    EXPECT_EQ(WaitExit(b, 20s), 128 + SIGKILL);
    EXPECT_TRUE(RunUntil([&] { return closeUnanswered == 1; }));
    // Closed once seen hung: ended at once.
    ::kill(c, SIGSTOP);
    ASSERT_TRUE(RunUntil([&] { return Hung(1); }, 20s));
    shell.proto->CloseTab(1);
    EXPECT_EQ(WaitExit(c), 128 + SIGKILL);
    EXPECT_TRUE(RunUntil([&] { return closeUnanswered == 2; }));
}

}  // namespace
}  // namespace xyf::test
