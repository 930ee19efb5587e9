#include "ShellControllerFixture.h"

#include "profiles/GameZoom.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace xyf {
namespace {

using namespace test;
using Commands = std::vector<std::pair<std::uint64_t, std::int64_t>>;

class TabComfortsTest : public ShellControllerTest {
protected:
    const std::string game = "休闲游戏\\连连看\\";

    // A game tab's host of its own (the bus test's peer).
    pid_t StartGame(const std::map<std::string, std::string>& env = {}) {
        const std::vector<std::string> argv{XYF_BUS_PEER, "host", shell.paths.socket,
                                            std::to_string(controller.ContainerHandle().id), game};
        const pid_t pid = Spawn(argv, env);
        peers.push_back(pid);
        return pid;
    }
    ~TabComfortsTest() override {
        for (pid_t pid : peers) KillAndReap(pid);
    }

    // A host in this process answering the picture request with `answer` (and, saved, the file).
    WindowHandle PictureHost(std::int64_t answer) {
        const WindowHandle window = shell.bus->CreateWindow(
            [this, answer](const BusMessage& m) -> std::int64_t {
                if (m.msg != WM_HOST_SNAPSHOT) return 0;
                asked.push_back(m.payload);
                if (answer == SNAPSHOT_SAVED) WriteFile(m.payload, "\x89PNG");
                return answer;
            },
            controller.ContainerHandle());
        shell.bus->SetWindowText(window, "game");
        shell.bus->Send(shell.bus->ShellWindow(), WM_HOST_REGISTER, 0, window.id);
        return window;
    }

    int KeptLevel(ProfileStore& store, const std::string& location) {
        GameLists lists(store, controller.TreeView());
        return GameZoomLevels(store, lists).Level(location);
    }

    std::vector<pid_t> peers;
    std::vector<std::string> asked;
};

// Ctrl with plus, minus or 0 handed over from a game page: the page's zoom steps, the status bar
// tells the level for a moment, and the game's level is kept in the profile for its next launch.
TEST_F(TabComfortsTest, ZoomKeysStepTheGameAndItsNextLaunchStartsThere) {
    const auto& tabs = controller.Protocol().Tabs();
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return tabs.size() == 1; }));
    TakeLog();
    EXPECT_TRUE(controller.Comforts().ZoomKey(SHELL_KEY_ZOOM_IN));
    EXPECT_TRUE(controller.Comforts().ZoomKey(SHELL_KEY_ZOOM_IN));
    EXPECT_EQ(tabs[0].zoom, 125);
    ASSERT_TRUE(RunUntil([&] { return tabs[0].title == "zoom 125"; })) << "the host applied it";
    EXPECT_EQ(controller.StatusText(), "缩放：125%");
    ASSERT_EQ(view.later.size(), 2u);
    EXPECT_EQ(view.later[0].first, kZoomNoteTime);
    view.later[0].second();  // the first note's time is up: the second one stays
    EXPECT_EQ(controller.StatusText(), "缩放：125%");
    view.later[1].second();
    EXPECT_EQ(controller.StatusText(), "");

    // Kept on disk, and the next launch of the game starts at it.
    ProfileStore reread(folder.Path());
    reread.SetPath(controller.Profile().Path());
    ASSERT_TRUE(reread.LoadProfile());
    EXPECT_EQ(KeptLevel(reread, game), 125);
    StartGame();
    ASSERT_TRUE(RunUntil([&] { return tabs.size() == 2 && tabs[1].title == "zoom 125"; }));
    EXPECT_EQ(tabs[1].zoom, 125);

    // Ctrl with 0: back to 100, and nothing is kept for the game any more.
    EXPECT_TRUE(controller.Comforts().ZoomKey(SHELL_KEY_ZOOM_RESET));
    ASSERT_TRUE(RunUntil([&] { return tabs[1].title == "zoom 100"; }));
    EXPECT_EQ(KeptLevel(controller.Profile(), game), 100);
    EXPECT_EQ(tabs[0].zoom, 125) << "the other tab of the game stays as it is";
    EXPECT_FALSE(controller.Comforts().ZoomKey(SHELL_KEY_FULL_SCREEN));
    for (const std::string& line : TakeLog()) EXPECT_NE(line.rfind("message", 0), 0u) << line;
}

TEST_F(TabComfortsTest, ZoomOfAPageInTheShellIsNotKept) {
    Register("home");
    controller.Comforts().ZoomKey(SHELL_KEY_ZOOM_OUT);
    EXPECT_EQ(controller.Protocol().Tabs()[0].zoom, 90);
    ASSERT_TRUE(RunUntil([&] { return !hosts[0]->commands.empty(); }));
    EXPECT_EQ(hosts[0]->commands.back(), (std::pair<std::uint64_t, std::int64_t>{90, HOST_CMD_ZOOM}));
    EXPECT_EQ(KeptLevel(controller.Profile(), "game"), 100) << "nothing kept for it";
}

// "静音" and the speaker mark, "全部静音" / "取消全部静音", and a muted game that starts again
// in place is muted again (and keeps its zoom).
TEST_F(TabComfortsTest, MuteFollowsTheTabAndAGameStartedAgainStaysMuted) {
    const auto& tabs = controller.Protocol().Tabs();
    Register("home");
    const pid_t first = StartGame({{"XYF_PEER_SOUND", "1"}});
    ASSERT_TRUE(RunUntil([&] { return tabs.size() == 2 && tabs[1].playingAudio; }));
    const int paints = view.tabBarPaints;
    EXPECT_FALSE(tabs[1].muted);

    controller.Flow().MouseDown(1, MouseButton::kRight, false);  // the tab menu's tab
    EXPECT_FALSE(controller.Checked(ShellCommand::kMuteTab));
    controller.Run(ShellCommand::kMuteTab);
    EXPECT_TRUE(controller.Checked(ShellCommand::kMuteTab)) << "checked at once";
    EXPECT_GT(view.tabBarPaints, paints);
    EXPECT_FALSE(controller.Comforts().AllMuted());
    const auto muteAll = std::find_if(MainMenuEntries().begin(), MainMenuEntries().end(),
                                      [](const MenuEntry& e) { return e.command == ShellCommand::kMuteAll; });
    ASSERT_NE(muteAll, MainMenuEntries().end());
    EXPECT_STREQ(muteAll->captionFor(controller), "全部静音");
    controller.Run(ShellCommand::kMuteAll);
    EXPECT_TRUE(tabs[0].muted && tabs[1].muted);
    EXPECT_STREQ(muteAll->captionFor(controller), "取消全部静音");
    ASSERT_TRUE(RunUntil([&] { return !hosts[0]->commands.empty(); }));
    EXPECT_EQ(hosts[0]->commands, (Commands{{1, HOST_CMD_MUTE}})) << "only the tab that was not muted";

    // The game's host dies and starts again in place: the new host is muted at once.
    KillAndReap(first);
    ASSERT_TRUE(RunUntil([&] { return tabs[1].ended; }));
    EXPECT_FALSE(tabs[1].playingAudio);
    // A level set while the game is down is the new host's too.
    controller.Protocol().SetZoom(1, 175);
    view.startHost = [&](const std::vector<std::string>& argv) {
        const std::vector<std::string> a{XYF_BUS_PEER, "host", shell.paths.socket, argv[1], argv[2]};
        const pid_t pid = Spawn(a, {});
        peers.push_back(pid);
        return pid > 0;
    };
    ASSERT_TRUE(controller.RestartTab(1));
    // The peer's page reports sound only when told to mute or unmute.
    ASSERT_TRUE(RunUntil([&] { return !tabs[1].ended && tabs[1].playingAudio; }));
    EXPECT_TRUE(tabs[1].muted);
    ASSERT_TRUE(RunUntil([&] { return tabs[1].title == "zoom 175"; })) << "the peer shows its zoom as its title";

    controller.Run(ShellCommand::kMuteAll);  // all muted: lets them all sound again
    EXPECT_FALSE(tabs[0].muted || tabs[1].muted);
    ASSERT_TRUE(RunUntil([&] { return hosts[0]->commands.size() == 2; }));
    EXPECT_EQ(hosts[0]->commands.back(), (std::pair<std::uint64_t, std::int64_t>{0, HOST_CMD_MUTE}));
}

// "截图": the host writes the picture where the shell says, in <pictures>/星游坊; the status bar
// says where; every failure is said.
TEST_F(TabComfortsTest, PictureGoesToThePicturesFolderAndFailuresAreSaid) {
    TempDir home;
    std::optional<std::string> pictures;
    controller.Comforts().picturesFolder = [&] { return pictures; };
    controller.Comforts().localTime = [] {
        std::tm t{};
        t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 16, t.tm_hour = 1, t.tm_min = 2, t.tm_sec = 3;
        return t;
    };
    const auto failure = [](const std::string& why) { return "message 截图失败：" + why; };
    PictureHost(SNAPSHOT_SAVED);
    controller.Flow().MouseDown(0, MouseButton::kRight, false);
    TakeLog();

    controller.Run(ShellCommand::kSnapshot);
    EXPECT_EQ(TakeLog(), (Log{failure("找不到图片文件夹")}));

    // A pictures folder that is not there yet is made, with 星游坊 in it.
    pictures = home / "Pictures";
    controller.Run(ShellCommand::kSnapshot);
    const std::string expected = home / "Pictures/星游坊/正在打开..._20261216-010203.png";
    ASSERT_TRUE(RunUntil([&] { return controller.StatusText() == "截图已保存到 " + expected; }));
    EXPECT_EQ(asked, (std::vector<std::string>{expected}));
    EXPECT_TRUE(std::filesystem::exists(expected));
    EXPECT_EQ(view.later.back().first, kSnapshotNoteTime);
    // The next picture in the same second does not overwrite it.
    controller.Run(ShellCommand::kSnapshot);
    ASSERT_TRUE(RunUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked[1], home / "Pictures/星游坊/正在打开..._20261216-010203-2.png");
    EXPECT_TRUE(TakeLog().empty());

    // What the host answers when it could not: a full disk, no picture; and a host that is gone.
    const struct {
        std::int64_t answer;
        const char* why;
    } cases[] = {{-ENOSPC, "磁盘空间不足"}, {SNAPSHOT_NO_PICTURE, "游戏页面没有给出图像"}};
    for (const auto& c : cases) {
        const WindowHandle host = PictureHost(c.answer);
        controller.Flow().MouseDown(static_cast<int>(controller.Protocol().Tabs().size()) - 1, MouseButton::kRight, false);
        TakeLog();
        controller.Run(ShellCommand::kSnapshot);
        ASSERT_TRUE(RunUntil([&] { return !view.log.empty(); })) << c.why;
        EXPECT_EQ(TakeLog(), (Log{failure(c.why)}));
        shell.bus->DestroyWindow(host);
        controller.Run(ShellCommand::kSnapshot);
        ASSERT_TRUE(RunUntil([&] { return !view.log.empty(); }));
        EXPECT_EQ(TakeLog(), (Log{failure("游戏未响应")}));
    }

    // A pictures folder that cannot be made: the system's reason.
    WriteFile(home / "file", "x");
    pictures = home / "file";
    controller.Flow().MouseDown(0, MouseButton::kRight, false);
    controller.Run(ShellCommand::kSnapshot);
    const Log log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind(failure("Cannot create folder"), 0), 0u) << log[0];
}

}  // namespace
}  // namespace xyf
