// The program's run modes against a shell served by this test, across real processes.
#include "app/RunMode.h"
#include "platform/BusTestSupport.h"
#include "platform/ProgramPaths.h"
#include "settings/Settings.h"

namespace xyf::test {
namespace {

std::string HomeSiteOfBinary() { return Settings(SettingsPathFor(XYF_BINARY)).HomeSite(); }

// A display of its own: the shell's window and every tab host's browser control need one.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const TempDir& dir) {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
        std::string out = dir / "display";
        pid_ = Spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"}, {}, out);
        RunUntil([&] { return ReadFile(out).find('\n') != std::string::npos; }, 10s);
        std::string n = ReadFile(out);
        if (!n.empty()) name_ = ":" + n.substr(0, n.find('\n'));
    }
    ~VirtualDisplay() {
        if (pid_ > 0) KillAndReap(pid_);
    }
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

class RunModeBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (display.Name().empty()) GTEST_SKIP() << "no Xvfb";
        // Tab hosts started by the launcher inherit this process's environment.
        ::setenv("DISPLAY", display.Name().c_str(), 1);
    }
    RuntimeDir runtime;
    VirtualDisplay display{runtime.Dir()};
};

TEST_F(RunModeBusTest, ASecondStartWithoutTabHostArgumentsOnlyRaisesTheShell) {
    TestShell shell(XYF_BINARY, {}, {}, HomeSiteOfBinary());
    const std::vector<std::vector<std::string>> cases = {
        {}, {"0", "游戏\\A\\"}, {"abc", "游戏\\A\\"}, {"Encrypt"}, {"encrypt", "x"}, {"-5x", "loc"}};
    int n = 0;
    for (const auto& extra : cases) {
        std::vector<std::string> argv{XYF_BINARY};
        argv.insert(argv.end(), extra.begin(), extra.end());
        EXPECT_EQ(WaitExit(Spawn(argv)), 0) << n;
        EXPECT_EQ(shell.raises, ++n);
        EXPECT_EQ(shell.TabCount(), 0u);
    }
}

TEST_F(RunModeBusTest, TabHostArgumentsArriveWholeAndTheHostLivesAsLongAsItsTab) {
    TestShell shell(XYF_BINARY, {}, {}, HomeSiteOfBinary());
    // The launcher's own path: an argument vector, no shell in between.
    ASSERT_TRUE(StartProgram(TabHostCommand(XYF_BINARY, shell.panel2.id, "游戏\\My Game\\", "li si")));
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 1; }));
    EXPECT_EQ(shell.proto->Tabs()[0].location, "游戏\\My Game\\");
    EXPECT_EQ(shell.proto->Tabs()[0].user, "li si");
    EXPECT_EQ(shell.raises, 1);

    // A fourth argument is ignored.
    auto argv = TabHostCommand(XYF_BINARY, shell.panel2.id, "http://x.invalid/a b", "wang wu");
    argv.push_back("more");
    pid_t host = Spawn(argv);
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 2; }));
    EXPECT_EQ(shell.proto->Tabs()[1].location, "http://x.invalid/a b");
    EXPECT_EQ(shell.proto->Tabs()[1].user, "wang wu");
    // Closing the tab ends its host process.
    shell.proto->CloseTab(1);
    EXPECT_EQ(WaitExit(host), 0);
    shell.proto->CloseTab(0);
    EXPECT_TRUE(RunUntil([&] { return shell.peersGone == 2; }));
}

TEST_F(RunModeBusTest, ATabHostEndsWhenItsShellGoesAway) {
    auto shell = std::make_unique<TestShell>(XYF_BINARY, BusOptions{}, ShellProtocol::Lookup{}, HomeSiteOfBinary());
    pid_t host = Spawn(TabHostCommand(XYF_BINARY, shell->panel2.id, "loc", ""));
    ASSERT_TRUE(RunUntil([&] { return shell->TabCount() == 1; }));
    shell.reset();
    EXPECT_EQ(WaitExit(host), 0);
}

TEST_F(RunModeBusTest, ATabHostForAContainerThatIsNoShellWindowEnds) {
    TestShell shell(XYF_BINARY, {}, {}, HomeSiteOfBinary());
    EXPECT_EQ(WaitExit(Spawn(TabHostCommand(XYF_BINARY, 77, "loc", ""))), 0);
    EXPECT_EQ(shell.TabCount(), 0u);
}

TEST_F(RunModeBusTest, TabHostArgumentsWithNoShellRunningStartAShell) {
    // The report on stdout says when the tab host has become a tab.
    std::map<std::string, std::string> env{{"DISPLAY", display.Name()}, {"XYF_E2E_REPORT", "1"}};
    std::string out = runtime.Dir() / "shell.out";
    pid_t shell = Spawn({XYF_BINARY, "4194311", "loc"}, env, out);
    // The shell prints the container handle once its window serves the bus.
    ASSERT_TRUE(RunUntil([&] { return ReadFile(out).find('\n') != std::string::npos; }));
    std::string container = ReadFile(out).substr(0, ReadFile(out).find('\n'));
    // It is a shell: a second start finds it and ends; a tab host registers and stays.
    EXPECT_EQ(WaitExit(Spawn({XYF_BINARY}, env)), 0);
    pid_t host = Spawn({XYF_BINARY, container, "游戏\\A\\", "li si"}, env);
    EXPECT_TRUE(RunUntil([&] { return ReadFile(out).find("\ntabs 2 ") != std::string::npos; }, 30s));
    EXPECT_EQ(WaitExit(host, 500ms), -1);
    // The shell ends: its tab host ends too.
    ::kill(shell, SIGTERM);
    int hostExit = WaitExit(host);
    EXPECT_EQ(hostExit, 0);
    if (hostExit == -1) KillAndReap(host);
    ::waitpid(shell, nullptr, 0);
}

}  // namespace
}  // namespace xyf::test
