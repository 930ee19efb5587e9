#include "platform/BusRawFrames.h"
#include "platform/BusTestSupport.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace xyf::test {
namespace {

constexpr std::uint32_t kReportReply = 0x9000;

std::vector<std::string> HostArgs(const TestShell& shell, const std::vector<std::string>& rest) {
    std::vector<std::string> a{XYF_BUS_PEER, "host", shell.paths.socket, std::to_string(shell.panel2.id)};
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}

RegistrationLookup Catalogue(const std::string& location, const std::string& user) {
    RegistrationLookup r;
    if (location == "游戏\\Game A\\") {
        r.gameUrl = "http://games.invalid/a";
        r.gameCheck = "chk";
        if (user == "li si") r.saved = {{"p w!", ""}};
        if (user == "wang") r.saved = {{"", ""}};
    }
    return r;
}

class BusTest : public ::testing::Test {
protected:
    RuntimeDir runtime;
    std::vector<pid_t> children;

    pid_t Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {}) {
        pid_t pid = Spawn(argv, env);
        children.push_back(pid);
        return pid;
    }
    void TearDown() override {
        for (pid_t p : children) {
            ::kill(p, SIGCONT);
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
    }
};

TEST_F(BusTest, RegistrationHandshakeNestsTheReplyIntoTheWaitingHost) {
    TestShell shell(XYF_BUS_PEER, {}, Catalogue);
    // With no tab there is no active host; unknown query values answer 0.
    EXPECT_EQ(shell.bus->Send(shell.main, WM_HOST_QUERY, 0, 1), 0);
    EXPECT_EQ(shell.bus->Send(shell.main, WM_HOST_QUERY, 0, 7), 0);
    EXPECT_EQ(shell.bus->Send(shell.main, WM_HOST_QUERY, 0, 0), shell.status.id);

    struct Case {
        std::vector<std::string> args;
        std::string report;
        std::string location, user;
    } cases[] = {
        {{"游戏\\Game A\\", "li si"}, "http://games.invalid/a|chk|li si|p w!|1", "游戏\\Game A\\", "li si"},
        {{"游戏\\Game A\\"}, "http://games.invalid/a|chk|||1", "游戏\\Game A\\", ""},
        {{"游戏\\Game A\\", "wang"}, "http://games.invalid/a|chk|wang||1", "游戏\\Game A\\", "wang"},
        {{"游戏\\Game A\\", "zhao"}, "http://games.invalid/a|chk|||1", "游戏\\Game A\\", "zhao"},
        {{"http://plain.invalid/x"}, "http://plain.invalid/x||||0", "http://plain.invalid/x", ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Start(HostArgs(shell, c.args), {{"XYF_PEER_REPORT", "1"}});
        ASSERT_TRUE(RunUntil([&] { return shell.Seen(kReportReply).size() == i + 1; })) << i;
        ASSERT_EQ(shell.TabCount(), i + 1);
        const ShellTab& tab = shell.proto->Tabs()[i];
        EXPECT_EQ(shell.Seen(kReportReply)[i].payload, c.report) << i;
        EXPECT_EQ(tab.location, c.location);
        EXPECT_EQ(tab.user, c.user);
        EXPECT_EQ(tab.title, kOpeningTitle);
        EXPECT_EQ(shell.proto->ActiveIndex(), static_cast<int>(i));
        // The newest tab is the active one; its host window sets its text to the address.
        EXPECT_EQ(shell.bus->Send(shell.main, WM_HOST_QUERY, 0, 1), tab.host.id);
        EXPECT_EQ(shell.bus->GetWindowText(tab.host, 255), c.report.substr(0, c.report.find('|')));
    }

    // Title refresh reads every host's text; a host that is gone reads as a blank page.
    KillAndReap(children[0]);
    children.erase(children.begin());
    ASSERT_TRUE(RunUntil([&] { return shell.peersGone == 1; }));
    shell.bus->Send(shell.main, WM_HOST_TITLES, 0, 0);
    EXPECT_TRUE(RunUntil([&] { return shell.proto->Tabs()[0].title == kBlankPageTitle; }));
    EXPECT_TRUE(RunUntil([&] { return shell.proto->Tabs()[1].title == "http://games.invalid/a"; }));
}

TEST_F(BusTest, LongTitlesAreCutBetweenCharacters) {
    TestShell shell(XYF_BUS_PEER);
    std::string title = "a";
    for (int i = 0; i < 100; ++i) title += "游";  // 301 bytes: 255 would end inside a character
    Start(HostArgs(shell, {"http://plain.invalid/"}), {{"XYF_PEER_TITLE", title}});
    // The title is read after the host's report, as its answer comes.
    EXPECT_TRUE(RunUntil([&] { return shell.proto->Tabs().size() == 1 && shell.proto->Tabs()[0].title == title.substr(0, 1 + 84 * 3); }));
}

TEST_F(BusTest, ATitleRefreshChangesTheTabsOnlyWhereACaptionChanged) {
    TestShell shell(XYF_BUS_PEER);
    Start(HostArgs(shell, {"http://a.invalid/"}), {{"XYF_PEER_TITLE", "游戏 A"}});
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 1; }));
    const pid_t b = Start(HostArgs(shell, {"http://b.invalid/"}), {{"XYF_PEER_TITLE", "游戏 B"}});
    ASSERT_TRUE(RunUntil([&] {
        return shell.TabCount() == 2 && shell.proto->Tabs()[0].title == "游戏 A" && shell.proto->Tabs()[1].title == "游戏 B";
    }));
    int changes = 0;
    shell.proto->onTabsChanged = [&] { ++changes; };
    // Each host answers in turn: once our own question after the refresh is answered, so is the
    // shell's.
    auto refreshAndSettle = [&] {
        shell.bus->Send(shell.main, WM_HOST_TITLES, 0, 0);
        int answered = 0;
        for (const ShellTab& t : shell.proto->Tabs())
            shell.bus->SendAsync(t.host, WM_GETTEXT, 256, 0, {}, 10s, [&](SendOutcome) { ++answered; });
        return RunUntil([&] { return answered == 2; });
    };
    ASSERT_TRUE(refreshAndSettle());
    ASSERT_TRUE(refreshAndSettle());
    EXPECT_EQ(changes, 0);

    // A host gone reads as a blank page: that caption changes, once.
    KillAndReap(b);
    children.pop_back();
    ASSERT_TRUE(RunUntil([&] { return shell.peersGone == 1; }));
    ASSERT_TRUE(refreshAndSettle());
    EXPECT_EQ(shell.proto->Tabs()[1].title, kBlankPageTitle);
    EXPECT_EQ(shell.proto->Tabs()[0].title, "游戏 A");
    EXPECT_EQ(changes, 1);
}

TEST_F(BusTest, HostReportsReachTheShell) {
    TestShell shell(XYF_BUS_PEER);
    Start(HostArgs(shell, {"http://plain.invalid/"}), {{"XYF_PEER_STATUS", "正在载入 a b"}, {"XYF_PEER_TITLE", "游戏 标题"}});
    // The active host writes its status text straight to the status bar, and its title is read back.
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 1 && shell.proto->Tabs()[0].title == "游戏 标题"; }));
    EXPECT_EQ(shell.statusTexts, std::vector<std::string>{"正在载入 a b"});
    EXPECT_EQ(shell.bus->GetWindowText(shell.status, 100), "正在载入 a b");

    // Once another tab is active, the first host leaves the status bar alone.
    Start(HostArgs(shell, {"http://second.invalid/"}));
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 2; }));
    const auto duplicate = [&](int index) {
        return AnswerOf([&](CommandDone done) { return shell.proto->Duplicate(index, std::move(done)); });
    };
    EXPECT_EQ(duplicate(0), 0);
    EXPECT_EQ(shell.statusTexts.size(), 1u);
    EXPECT_EQ(duplicate(1), 0);
    EXPECT_EQ(shell.statusTexts.back(), "status of http://second.invalid/");
}

TEST_F(BusTest, CaptureRecordNestsIntoTheShellsPendingSendWhileItsHandlerWaits) {
    BusOptions opts;
    opts.sendTimeout = 300ms;
    TestShell shell(XYF_BUS_PEER, opts);
    Start(HostArgs(shell, {"游戏\\Game A\\"}), {{"XYF_PEER_CAPTURE", "li si|p@ss, w;rd"}});
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 1; }));
    bool handlerDone = false;
    shell.proto->onCapturedAccount = [&](const CapturedAccount& a, int index) {
        shell.captured.push_back(a);
        EXPECT_EQ(index, 0);
        // A modal prompt: the main context keeps running for longer than the send deadline.
        bool elapsed = false;
        guint id = g_timeout_add(800, [](gpointer p) { *static_cast<bool*>(p) = true; return G_SOURCE_REMOVE; }, &elapsed);
        while (!elapsed) g_main_context_iteration(Ctx(), TRUE);
        (void)id;
        handlerDone = true;
    };
    // Sent without waiting, with a deadline shorter than the prompt: the time the shell spends
    // on the host's record does not count.
    std::optional<SendOutcome> out;
    shell.bus->SendAsync(shell.proto->Tabs()[0].host, WM_HOST_COMMAND, 0, HOST_CMD_CAPTURE, {}, 300ms,
                         [&](SendOutcome o) { out = std::move(o); });
    ASSERT_TRUE(RunUntil([&] { return out.has_value(); }));
    EXPECT_TRUE(out->answered);
    EXPECT_EQ(out->result, 1);
    EXPECT_TRUE(handlerDone);
    ASSERT_EQ(shell.captured.size(), 1u);
    const CapturedAccount& a = shell.captured[0];
    EXPECT_EQ(a.location, "游戏\\Game A\\");
    EXPECT_EQ(a.user, "li si");
    EXPECT_EQ(a.password, "p@ss, w;rd");
    EXPECT_EQ(a.title, "游戏\\Game A\\");  // the host's window text: the reply was the location alone
    EXPECT_EQ(a.kind, "0");
    // A host without a capture action answers 0 for nothing captured.
    Start(HostArgs(shell, {"x"}));
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 2; }));
    EXPECT_EQ(CommandAnswer(*shell.proto, 1, HOST_CMD_CAPTURE, 0), 0);
}

TEST_F(BusTest, PostsArriveInOrderAndRefreshCommandsKeepTheirState) {
    TestShell shell(XYF_BUS_PEER);
    constexpr int kPosts = 3000;
    Start(HostArgs(shell, {"loc"}), {{"XYF_PEER_POSTS", std::to_string(kPosts)}});
    ASSERT_TRUE(RunUntil([&] { return shell.Seen(WM_HOST_PROGRESS).size() == kPosts; }));
    auto progress = shell.Seen(WM_HOST_PROGRESS);
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(progress[i].lParam, i + 1) << i;
    EXPECT_EQ(shell.proto->Tabs()[0].progress, kPosts);

    // Auto-refresh through the shell's commands: toggle twice restores, an interval switches on.
    // A send may overtake posts, so the state is polled until the posted command has run.
    auto query = [&] { return CommandAnswer(*shell.proto, 0, HOST_CMD_REFRESH, REFRESH_QUERY); };
    EXPECT_EQ(query(), 0);
    shell.proto->PostCommand(0, HOST_CMD_REFRESH, REFRESH_TOGGLE);
    EXPECT_TRUE(RunUntil([&] { return query() == 1; }));
    shell.proto->PostCommand(0, HOST_CMD_REFRESH, REFRESH_TOGGLE);
    EXPECT_TRUE(RunUntil([&] { return query() == 0; }));
    shell.proto->PostCommand(0, HOST_CMD_REFRESH, 20);
    EXPECT_TRUE(RunUntil([&] { return query() == 1; }));
    EXPECT_EQ(CommandAnswer(*shell.proto, 0, 9, 0), 0);
}

TEST_F(BusTest, GoneAndHungPeersNeverHoldTheShell) {
    BusOptions opts;
    opts.sendTimeout = 300ms;
    TestShell shell(XYF_BUS_PEER, opts);
    pid_t a = Start(HostArgs(shell, {"a"}));
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 1; }));
    pid_t b = Start(HostArgs(shell, {"b"}));
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 2; }));
    pid_t c = Start(HostArgs(shell, {"c"}));
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 3; }));
    WindowHandle hostA = shell.proto->Tabs()[0].host;

    // A killed host: the send fails at once, not at the deadline.
    ::kill(a, SIGKILL);
    ::waitpid(a, nullptr, 0);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(shell.bus->Send(hostA, WM_HOST_COMMAND, REFRESH_QUERY, HOST_CMD_REFRESH, {}, 20s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
    EXPECT_FALSE(shell.bus->IsWindow(hostA));
    EXPECT_EQ(shell.bus->GetWindowText(hostA, 255), "");

    // A hung host: the command returns at once, the main loop goes on, and the command's
    // answer comes unanswered once its deadline has passed.
    ::kill(b, SIGSTOP);
    std::optional<std::optional<std::int64_t>> answer;
    t0 = std::chrono::steady_clock::now();
    shell.proto->SendCommand(1, HOST_CMD_REFRESH, REFRESH_QUERY, [&](std::optional<std::int64_t> r) { answer = r; });
    int turns = 0;
    ASSERT_TRUE(RunUntil([&] { return ++turns, answer.has_value(); }, 20s));
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, kCommandDeadline);
    EXPECT_GT(turns, 100);

    // The shell's end closes every tab even with the hung host among them, which is ended.
    shell.proto->CloseAllTabs(300ms);
    EXPECT_EQ(WaitExit(c), 0);
    EXPECT_EQ(WaitExit(b), 128 + SIGKILL);
    EXPECT_EQ(shell.TabCount(), 0u);
}

TEST_F(BusTest, PeersOfAnotherExecutableAreRefused) {
    TestShell shell(XYF_BUS_PEER);
    std::string copy = runtime.Dir() / "other_peer";
    std::filesystem::copy_file(XYF_BUS_PEER, copy);
    ::chmod(copy.c_str(), 0700);
    // Same code, another file: no window, no tab.
    pid_t foreign = Start({copy, "host", shell.paths.socket, std::to_string(shell.panel2.id), "loc"});
    EXPECT_EQ(WaitExit(foreign), 3);
    EXPECT_EQ(shell.TabCount(), 0u);
    // The same executable file is accepted.
    Start(HostArgs(shell, {"loc"}));
    EXPECT_TRUE(RunUntil([&] { return shell.TabCount() == 1; }));
}

TEST_F(BusTest, WindowsNamedInMessagesCountOnlyForTheirOwnConnection) {
    TestShell shell(XYF_BUS_PEER);
    Start(HostArgs(shell, {"a"}));
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 1; }));
    std::uint32_t victim = shell.proto->Tabs()[0].host.id;
    // The forger names the other host's window in state messages, a capture record and a
    // registration, then registers itself.
    Start(HostArgs(shell, {"b"}), {{"XYF_PEER_FORGE", std::to_string(victim)}});
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 2; }));
    RunUntil([&] { return false; }, 200ms);
    ASSERT_EQ(shell.Seen(WM_HOST_REGISTER).size(), 3u);
    EXPECT_EQ(shell.TabCount(), 2u);
    EXPECT_EQ(shell.proto->Tabs()[0].progress, 0);
    EXPECT_FALSE(shell.proto->Tabs()[0].canGoBack);
    EXPECT_TRUE(shell.captured.empty());
    EXPECT_NE(shell.proto->Tabs()[1].host.id, victim);
}

TEST_F(BusTest, AReusedWindowIdIsANewWindow) {
    TestShell shell(XYF_BUS_PEER);
    std::map<std::string, std::string> sameId{{"XYF_PEER_WINDOW_ID", "0x2a00007"}};
    pid_t first = Start(HostArgs(shell, {"a"}), sameId);
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 1; }));
    // While the first lives, nobody else gets its id.
    pid_t clash = Start(HostArgs(shell, {"b"}), sameId);
    EXPECT_EQ(WaitExit(clash), 3);
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    ASSERT_TRUE(RunUntil([&] { return shell.peersGone == 2; }));
    Start(HostArgs(shell, {"c"}), sameId);
    ASSERT_TRUE(RunUntil([&] { return shell.TabCount() == 2; }));
    const ShellTab& oldTab = shell.proto->Tabs()[0];
    const ShellTab& newTab = shell.proto->Tabs()[1];
    ASSERT_EQ(oldTab.host.id, newTab.host.id);
    // A command for the dead tab does not reach the new window.
    EXPECT_FALSE(shell.proto->PostCommand(0, HOST_CMD_REFRESH, REFRESH_TOGGLE));
    EXPECT_EQ(CommandAnswer(*shell.proto, 0, HOST_CMD_REFRESH, REFRESH_TOGGLE), std::nullopt);
    EXPECT_EQ(CommandAnswer(*shell.proto, 1, HOST_CMD_REFRESH, REFRESH_QUERY), 0);
    shell.proto->PostCommand(1, HOST_CMD_REFRESH, REFRESH_TOGGLE);
    EXPECT_TRUE(RunUntil([&] { return CommandAnswer(*shell.proto, 1, HOST_CMD_REFRESH, REFRESH_QUERY) == 1; }));
}

TEST_F(BusTest, AnInProcessTabSpeaksTheSameProtocol) {
    TestShell shell(XYF_BUS_PEER, {}, Catalogue);
    WindowHandle own = shell.bus->CreateWindow({});
    HostActions actions;
    HostEndpoint* ep = nullptr;
    actions.capture = [&] { return ep->SendCapturedAccount("zhang san", "pw", ""); };
    HostEndpoint endpoint(*shell.bus, own, "", actions);
    ep = &endpoint;
    ASSERT_TRUE(endpoint.Register(shell.panel2, "游戏\\Game A\\"));
    ASSERT_EQ(shell.TabCount(), 1u);
    EXPECT_EQ(shell.proto->Tabs()[0].host, own);
    EXPECT_EQ(endpoint.Reply().address, "http://games.invalid/a");
    EXPECT_EQ(endpoint.StatusBar(), (WindowHandle{shell.status.id, 0}));
    endpoint.Progress(50, 100);
    endpoint.BackPossible(true);
    ASSERT_TRUE(RunUntil([&] { return shell.proto->Tabs()[0].canGoBack; }));
    EXPECT_EQ(shell.proto->Tabs()[0].progress, 100);
    // A control in the shell has no location argument: its record is sent, and ignored.
    EXPECT_EQ(CommandAnswer(*shell.proto, 0, HOST_CMD_CAPTURE, 0), 1);
    EXPECT_EQ(shell.Seen(WM_COPYDATA).size(), 1u);
    EXPECT_TRUE(shell.captured.empty());

    // The question for a password without a site reaches the shell with the tab and the site;
    // what is no site is answered no without asking.
    std::vector<std::pair<int, std::string>> asked;
    shell.proto->onFillSiteQuestion = [&](int index, const std::string& origin) {
        asked.emplace_back(index, origin);
        return origin == "http://a.cn";
    };
    EXPECT_TRUE(endpoint.ConfirmFillSite("http://a.cn"));
    EXPECT_FALSE(endpoint.ConfirmFillSite("http://b.cn"));
    EXPECT_FALSE(endpoint.ConfirmFillSite("http://a.cn/login"));
    EXPECT_EQ(asked, (std::vector<std::pair<int, std::string>>{{0, "http://a.cn"}, {0, "http://b.cn"}}));
}

// ---- frames that are not the bus's own ----

TEST_F(BusTest, MalformedFramesCloseOnlyTheirConnection) {
    BusOptions opts;
    opts.maxFrame = 4096;
    TestShell shell("", opts);  // no executable check: this test process speaks raw bytes
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than a header", Frame(12, 1, shell.main.id, WM_SHELL_IDENTIFY)},
        {"longer than allowed", Frame(1u << 30, 1, shell.main.id, WM_SHELL_IDENTIFY)},
        {"unknown frame type", Frame(40, 99, shell.main.id, WM_SHELL_IDENTIFY)},
    };
    for (const Case& c : cases) {
        int fd = RawConnect(shell.paths.socket);
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        EXPECT_EQ(Answer(fd, 0), "EOF") << c.what;
        ::close(fd);
    }
    // A well-formed send still works, including one to a window that does not exist.
    int fd = RawConnect(shell.paths.socket);
    std::string ok = Frame(40, 1, shell.main.id, WM_SHELL_IDENTIFY) + Frame(40, 1, 0x3fffffff, WM_SHELL_IDENTIFY);
    ::send(fd, ok.data(), ok.size(), MSG_NOSIGNAL);
    std::string reply = Answer(fd, 88);
    ASSERT_EQ(reply.size(), 88u);
    std::int64_t first, second;
    std::memcpy(&first, reply.data() + 4 + 32, 8);
    std::memcpy(&second, reply.data() + 44 + 4 + 32, 8);
    EXPECT_EQ(first, SHELL_IDENTITY_REPLY);
    EXPECT_EQ(second, 0);
    ::close(fd);
}

// ---- finding the shell ----

TEST_F(BusTest, AStaleSocketDoesNotStopANewShell) {
    BusPaths paths = BusPathsFor("http://stale.invalid/");
    {
        // A socket file left by a killed shell: nobody listens.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, paths.socket.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    auto first = FindOrClaimShell(paths, Ctx(), {}, 300ms, 3s);
    ASSERT_TRUE(first.claim);
    // A listener that never answers the identity message (here: the claim nobody serves) is
    // not a running shell either; its lock is gone once it ends.
    first.claim.reset();
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, paths.socket.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    auto second = FindOrClaimShell(paths, Ctx(), {}, 300ms, 3s);
    EXPECT_TRUE(second.claim);
    EXPECT_FALSE(second.client);
    ::close(fd);
}

TEST_F(BusTest, ShellsStartedTogetherEndAsExactlyOne) {
    std::vector<pid_t> racers;
    for (int i = 0; i < 4; ++i)
        racers.push_back(Spawn({XYF_BUS_PEER, "race", "http://race.invalid/"}, {}, runtime.Dir() / ("out" + std::to_string(i))));
    int shells = 0, found = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(WaitExit(racers[i], 20s), 0);
        std::string out = ReadFile(runtime.Dir() / ("out" + std::to_string(i)));
        shells += out == "shell\n";
        found += out == "found\n";
    }
    EXPECT_EQ(shells, 1);
    EXPECT_EQ(found, 3);
}

TEST_F(BusTest, ARuntimeFolderTooDeepForASocketFallsBackToTmp) {
    std::string deep = runtime.Dir().Path() + std::string(90, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    BusPaths paths = BusPathsFor("http://a.invalid/");
    EXPECT_EQ(paths.folder, "/tmp/xingyoufang-" + std::to_string(::geteuid()));
    EXPECT_LT(paths.socket.size(), sizeof(sockaddr_un::sun_path));
    auto claim = FindOrClaimShell(paths, Ctx(), {}, 200ms, 2s);
    EXPECT_TRUE(claim.claim);
}

TEST_F(BusTest, TheSocketFolderMustBePrivate) {
    BusPaths paths = BusPathsFor("http://a.invalid/");
    struct stat st {};
    ASSERT_EQ(::lstat(paths.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(paths.folder.rfind(runtime.Dir().Path(), 0), 0u);
    EXPECT_NE(BusPathsFor("http://b.invalid/").socket, paths.socket);
    ::chmod(paths.folder.c_str(), 0755);
    EXPECT_THROW(BusPathsFor("http://a.invalid/"), Error);
    ::rmdir(paths.folder.c_str());
    ASSERT_EQ(::symlink("/tmp", paths.folder.c_str()), 0);
    EXPECT_THROW(BusPathsFor("http://a.invalid/"), Error);
}

}  // namespace
}  // namespace xyf::test
