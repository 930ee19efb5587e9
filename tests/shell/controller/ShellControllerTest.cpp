#include "ShellControllerFixture.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

using namespace test;

TEST_F(ShellControllerTest, RegisteredHostsBecomeTabsShownOneAtATime) {
    EXPECT_EQ(shell.bus->ShellWindow(), shell.bus->GetParent(shell.bus->GetParent(controller.ContainerHandle())));
    Register("a");
    EXPECT_EQ(TakeLog(), (Log{"sync a", "show a"}));
    Register("b");
    // The new tab is the active one; the one before is hidden so Panel2 shows one host only.
    EXPECT_EQ(TakeLog(), (Log{"sync a b", "hide a", "show b"}));
    EXPECT_EQ(controller.Protocol().ActiveIndex(), 1);
    EXPECT_TRUE(controller.Flow().Bar().buttons[kPreviousTabButton].enabled);

    controller.Flow().Activate(0);
    EXPECT_EQ(TakeLog(), (Log{"navigation 00", "hide b", "show a"}));
    EXPECT_EQ(controller.Protocol().ActiveIndex(), 0);

    // A title change is no registration: nothing is shown or hidden again. The titles follow
    // as the hosts answer.
    const int paints = view.tabBarPaints;
    shell.bus->Send(shell.bus->ShellWindow(), WM_HOST_TITLES, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return view.log.size() == 2; }));
    EXPECT_EQ(TakeLog(), (Log{"sync a b", "sync a b"}));
    EXPECT_GT(view.tabBarPaints, paints);
    EXPECT_EQ(controller.Protocol().ActiveIndex(), 0);
}

TEST_F(ShellControllerTest, ClosingTabsKeepsTheSocketsInStepAndEndsOnTheHomeTab) {
    Register("a");
    Register("b");
    Register("c");
    TakeLog();
    controller.Flow().Close(1);  // not the active tab: the active one stays
    EXPECT_EQ(closed, (Log{"b"}));
    EXPECT_EQ(view.sockets.size(), 2u);
    EXPECT_EQ(controller.Protocol().ActiveIndex(), 1);
    controller.Flow().Close(1);
    controller.Flow().Close(0);
    EXPECT_EQ(closed, (Log{"b", "c", "a"}));
    EXPECT_TRUE(view.sockets.empty());
    // The last tab gone, the home site opens in a tab of its own (its address, not the game list
    // the start-up tab shows).
    EXPECT_EQ(view.log.back(), "open " + settings.HomeSite());
}

TEST_F(ShellControllerTest, ProtectedTabShowsOnlyWithItsPassword) {
    Register("a");
    Register("b");
    view.password = "secret";
    TakeLog();
    controller.Flow().Protect(0);
    EXPECT_EQ(TakeLog(), (Log{"password?", "hide a"}));
    view.password = "wrong";
    controller.Flow().Activate(0);
    // Switched to, but its host stays hidden.
    EXPECT_EQ(TakeLog(), (Log{"password?", "navigation 00", "hide b", "hide a"}));
    view.password = "secret";
    controller.Flow().Activate(0);
    EXPECT_EQ(TakeLog(), (Log{"password?", "navigation 00", "hide a", "show a"}));
}

TEST_F(ShellControllerTest, StateOfTheActiveTabReachesTheBars) {
    Register("a");
    Host& b = Register("b");
    TakeLog();
    // Hosts post their state; the posts are handled from the main loop.
    const auto postAndRun = [&](std::uint32_t msg, std::uint32_t window, std::int64_t value) {
        ASSERT_TRUE(shell.bus->Post(shell.bus->ShellWindow(), msg, window, value));
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    };
    postAndRun(WM_HOST_BACK_STATE, b.window.id, 1);
    postAndRun(WM_HOST_PROGRESS, b.window.id, 120);
    EXPECT_EQ(TakeLog(), (Log{"navigation 10", "navigation 10"}));
    EXPECT_EQ(controller.ActiveProgress(), 120);
    postAndRun(WM_HOST_FORWARD_STATE, hosts[0]->window.id, 1);
    EXPECT_TRUE(view.log.empty()) << "a tab in the background changes nothing on screen";

    const int paints = view.statusBarPaints;
    const auto statusBar = shell.bus->Send(shell.bus->ShellWindow(), WM_HOST_QUERY, 0, HOST_QUERY_STATUS_BAR);
    shell.bus->SetWindowText(WindowHandle{static_cast<std::uint32_t>(statusBar), 0}, "完成");
    EXPECT_EQ(controller.StatusText(), "完成");
    EXPECT_EQ(view.statusBarPaints, paints + 1);

    shell.bus->Send(shell.bus->ShellWindow(), WM_SHELL_RAISE, 0, 0);
    EXPECT_EQ(TakeLog(), (Log{"raise"}));
}

TEST_F(ShellControllerTest, ToolbarCommands) {
    controller.RunToolCommand({ToolAction::kHome});
    EXPECT_EQ(TakeLog(), (Log{"open " + settings.HomeSite()}));
    controller.RunToolCommand({ToolAction::kHostCommand, HostCommand::kBack});  // no tab: nothing
    Register("a");
    Host& b = Register("b");
    controller.RunToolCommand({ToolAction::kHostCommand, HostCommand::kStop});
    ASSERT_TRUE(RunUntil([&] { return !b.commands.empty(); }));
    EXPECT_EQ(b.commands, (decltype(b.commands){{0, HOST_CMD_STOP}}));
    EXPECT_TRUE(hosts[0]->commands.empty());
    TakeLog();
    controller.RunToolCommand({ToolAction::kOpenOverflow});  // the toolbar's own
    EXPECT_TRUE(view.log.empty());
    // "帐号" opens the options dialog on its account page, "游戏大厅设置" on its general page.
    controller.RunToolCommand({ToolAction::kAccountManager});
    controller.RunToolCommand({ToolAction::kOptions});
    EXPECT_EQ(TakeLog(), (Log{"options 1", "options 0"}));
}

TEST_F(ShellControllerTest, OptionsDialogClosedWithOkIsApplied) {
    controller.Autostart() = AutostartEntry("/opt/xyf/xingyoufang", folder / "config");
    // Cancelled: nothing applied.
    const std::string before = ReadFile(settings.Path());
    controller.Run(ShellCommand::kManageAccounts);
    EXPECT_EQ(TakeLog(), (Log{"options 1"}));
    EXPECT_EQ(ReadFile(settings.Path()), before);
    // OK on the account page alone.
    view.options = FilledOptions{std::nullopt, AccountOptions{false, true}};
    controller.Run(ShellCommand::kManageAccounts);
    EXPECT_EQ(TakeLog(), (Log{"options 1"}));
    EXPECT_FALSE(settings.SaveForm());
    EXPECT_FALSE(controller.Autostart().IsOn());
    // OK on the general page: the minimise button's flag at once, and the entry.
    view.options = FilledOptions{GeneralOptions{true, true, false, true, true}, std::nullopt};
    controller.RunToolCommand({ToolAction::kOptions});
    EXPECT_EQ(TakeLog(), (Log{"options 0"}));
    EXPECT_TRUE(settings.MiniToTray());
    EXPECT_TRUE(controller.Autostart().IsOn());
    // A refused write is shown with its text.
    WriteFile(folder / "blocked", "a file where a folder must be");
    controller.Autostart() = AutostartEntry("/opt/xyf/xingyoufang", folder / "blocked");
    controller.RunToolCommand({ToolAction::kOptions});
    Log log = TakeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("message Cannot create folder", 0), 0u) << log[1];
}

TEST_F(ShellControllerTest, MenuCommandsActOnTheRememberedOrTheActiveTab) {
    Host& a = Register("a");
    Host& b = Register("b");
    ASSERT_EQ(controller.Flow().MouseDown(0, MouseButton::kRight, false), TabBarAction::kOpenTabMenu);
    EXPECT_FALSE(controller.Checked(ShellCommand::kLockTab));
    controller.Run(ShellCommand::kLockTab);
    EXPECT_TRUE(controller.Checked(ShellCommand::kLockTab));
    EXPECT_FALSE(controller.Flow().Locked(1));
    controller.Run(ShellCommand::kDuplicateTab);
    EXPECT_EQ(a.duplicates, 1);
    EXPECT_EQ(b.duplicates, 0);

    // Auto-refresh: the tab menu shows and switches the remembered tab's, the toolbar's
    // drop-down the active one's.
    controller.Run(ShellCommand::kAutoRefresh);
    EXPECT_FALSE(controller.Checked(ShellCommand::kTabAutoRefresh));
    EXPECT_TRUE(controller.Checked(ShellCommand::kAutoRefresh));
    controller.Run(ShellCommand::kTabAutoRefresh);
    EXPECT_TRUE(controller.Checked(ShellCommand::kTabAutoRefresh));
    ASSERT_TRUE(RunUntil([&] { return a.commands.size() == 1 && b.commands.size() == 1; }));
    EXPECT_EQ(a.commands.back(), (std::pair<std::uint64_t, std::int64_t>{REFRESH_TOGGLE, HOST_CMD_REFRESH}));
    EXPECT_EQ(b.commands.back(), (std::pair<std::uint64_t, std::int64_t>{REFRESH_TOGGLE, HOST_CMD_REFRESH}));

    // The active tab captures nothing: the save command says so.
    TakeLog();
    controller.Run(ShellCommand::kSaveAccount);
    ASSERT_TRUE(RunUntil([&] { return !view.log.empty(); }));
    EXPECT_EQ(TakeLog(), (Log{std::string("message ") + kNoAccountText}));

    // Closing the locked remembered tab asks first.
    controller.Run(ShellCommand::kCloseTab);
    EXPECT_EQ(TakeLog(), (Log{std::string("message ") + kCloseLockedText, "sync b"}));
    EXPECT_EQ(closed, (Log{"a"}));
}

TEST_F(ShellControllerTest, LoginsCapturedWhileAPromptIsOpenArePromptedOneAfterAnother) {
    Host& a = Register("a");
    Host& b = Register("b");
    const auto capture = [&](Host& host, const std::string& game) {
        const CapturedAccount record{game, "user", "pw", "title", kCaptureKindForm};
        shell.bus->SendCopyData(shell.bus->ShellWindow(), host.window, 0,
                                CopyDataBytes(BuildCapturedAccountRecord(record)));
    };
    TakeLog();
    view.duringPrompt = [&] { capture(b, "乙\\"); };
    capture(a, "甲\\");
    EXPECT_EQ(TakeLog(), (Log{"prompt 甲\\", "prompt closed"}));
    // The waiting one comes from the main loop, once the first has been answered.
    ASSERT_EQ(view.soon.size(), 1u);
    const std::function<void()> next = std::move(view.soon.front());
    view.soon.clear();
    next();
    EXPECT_EQ(TakeLog(), (Log{"prompt 乙\\", "prompt closed"}));
    EXPECT_TRUE(view.soon.empty());
    // Nothing open: the next record is prompted at once.
    capture(b, "丙\\");
    EXPECT_EQ(TakeLog(), (Log{"prompt 丙\\", "prompt closed"}));
}

// The main menu and the tray menu, row by row: captions in order, separators, and what each item
// does.
TEST_F(ShellControllerTest, MainAndTrayMenusRowByRow) {
    struct Row {
        const char* caption;
        const char* effect;  // the view's log, or "" for a separator
    };
    const std::string home = settings.HomeSite();
    auto check = [&](const std::vector<MenuEntry>& entries, const std::vector<Row>& rows) {
        ASSERT_EQ(entries.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].caption);
            EXPECT_EQ(std::string(entries[i].caption), rows[i].caption);
            EXPECT_EQ(entries[i].separator, std::string(rows[i].effect).empty());
            EXPECT_TRUE(entries[i].submenu.empty());
            if (entries[i].separator) {
                EXPECT_EQ(entries[i].command, ShellCommand::kNone);
                continue;
            }
            controller.Run(entries[i].command);
            std::string effect = rows[i].effect;
            if (effect == "(tabs only)") {  // its effect goes to the tabs, none to the view's log
                EXPECT_EQ(TakeLog(), Log{});
                continue;
            }
            if (effect.rfind("open ", 0) == 0) effect = "open " + home + effect.substr(5);
            EXPECT_EQ(TakeLog(), (Log{effect}));
        }
    };
    check(MainMenuEntries(), {{"登录帐号", "switch profile"},
                              {"-", ""},
                              {"关于游戏大厅...", "about"},
                              {"关于云帆游戏...", "open about"},
                              {"-", ""},
                              {"云帆游戏首页", "open "},
                              {"云帆游戏社区", "open bbs/"},
                              {"-", ""},
                              {"全部静音", "(tabs only)"},
                              {"-", ""},
                              {"检查新版本", "check update"},
                              {"在线帮助", "open help"}});
    check(TrayMenuEntries(), {{"显示/隐藏", "show/hide"},
                              {"关于游戏大厅...", "about"},
                              {"关于云帆游戏...", "open about"},
                              {"-", ""},
                              {"云帆游戏首页", "open "},
                              {"云帆游戏社区", "open bbs/"},
                              {"-", ""},
                              {"检查新版本", "check update"},
                              {"-", ""},
                              {"退出", "exit"}});
}

// "检查新版本" is offered in both menus exactly while the update is idle.
TEST_F(ShellControllerTest, CheckForUpdateIsOfferedWhileTheUpdateIsIdle) {
    for (const auto* entries : {&MainMenuEntries(), &TrayMenuEntries()}) {
        const auto item = std::find_if(entries->begin(), entries->end(),
                                        [](const MenuEntry& e) { return e.command == ShellCommand::kCheckUpdate; });
        ASSERT_NE(item, entries->end());
        ASSERT_TRUE(item->enabled);
        view.updateIdle = true;
        EXPECT_TRUE(item->enabled(controller));
        view.updateIdle = false;
        EXPECT_FALSE(item->enabled(controller));
    }
}

TEST_F(ShellControllerTest, AccountMenuEndsWithTheAccountManager) {
    const std::vector<MenuEntry>& entries = AccountMenuEntries();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(std::string(entries[entries.size() - 2].caption), "保存当前帐号");
    const MenuEntry& last = entries.back();
    EXPECT_EQ(std::string(last.caption), "管理帐号数据");
    controller.Run(last.command);
    EXPECT_EQ(TakeLog(), (Log{"options 1"}));
}

TEST_F(ShellControllerTest, FullScreenTogglesTheBarsAndTheLeaveButton) {
    const TabBarButton& leave = controller.Flow().Bar().buttons[kExitFullScreenButton];
    controller.RunToolCommand({ToolAction::kFullScreen});
    EXPECT_TRUE(controller.IsFullScreen());
    EXPECT_TRUE(leave.visible);
    EXPECT_EQ(TakeLog(), (Log{"fullscreen 1", "maximize", "toolbar 0", "statusbar 0", "nudge"}));
    EXPECT_FALSE(controller.HandleKey(ShellKey::kOther));
    EXPECT_TRUE(controller.HandleKey(ShellKey::kEscape));
    EXPECT_FALSE(controller.IsFullScreen());
    EXPECT_FALSE(leave.visible);
    EXPECT_EQ(TakeLog(), (Log{"fullscreen 0", "toolbar 1", "statusbar 1", "nudge"}));
}

TEST_F(ShellControllerTest, F11HandedOverByTheActiveTabsHostSwitchesFullScreen) {
    Host& a = Register("a");
    Host& b = Register("b");
    TakeLog();
    const auto handOver = [&](std::uint64_t window, std::int64_t key) {
        ASSERT_TRUE(shell.bus->Post(shell.bus->ShellWindow(), WM_HOST_SHELL_KEY, window, key));
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    };
    handOver(b.window.id, SHELL_KEY_FULL_SCREEN);
    EXPECT_TRUE(controller.IsFullScreen());
    EXPECT_EQ(TakeLog(), (Log{"fullscreen 1", "maximize", "toolbar 0", "statusbar 0", "nudge"}));
    // A tab in the background cannot have had the keyboard; nor can a window that is no tab;
    // a key the shell does not know does nothing.
    handOver(a.window.id, SHELL_KEY_FULL_SCREEN);
    handOver(b.window.id + 1000, SHELL_KEY_FULL_SCREEN);
    handOver(b.window.id, 99);
    EXPECT_TRUE(controller.IsFullScreen());
    // While a dialog waits over the window, the key goes nowhere.
    bool dialogOpen = true;
    controller.windowTakesKeys = [&] { return !dialogOpen; };
    handOver(b.window.id, SHELL_KEY_FULL_SCREEN);
    EXPECT_TRUE(controller.IsFullScreen());
    dialogOpen = false;
    handOver(b.window.id, SHELL_KEY_FULL_SCREEN);
    EXPECT_FALSE(controller.IsFullScreen());
    controller.windowTakesKeys = nullptr;
}

TEST_F(ShellControllerTest, CloseRequestThenDestroyClosesEveryHostOnce) {
    Register("a");
    Register("b");
    TakeLog();
    EXPECT_TRUE(controller.CloseRequested());
    EXPECT_EQ(TakeLog(), (Log{"close prompt"}));
    EXPECT_TRUE(controller.End());
    ASSERT_FALSE(view.log.empty());
    EXPECT_EQ(view.log.front(), "tray icon removed");  // before the tabs close
    EXPECT_EQ(closed, (Log{"a", "b"}));
    EXPECT_TRUE(controller.Protocol().Tabs().empty());
    EXPECT_EQ(settings.ReadWindowPlacement(1366, 728), view.placement);
    EXPECT_FALSE(controller.End());
    EXPECT_EQ(closed, (Log{"a", "b"}));
}

// The update package is applied as the last step of the end, once every host was closed.
TEST_F(ShellControllerTest, PendingInstallerStepRunsLastAndOnce) {
    Register("a");
    std::vector<std::string> closedThen;
    int runs = 0;
    controller.startPendingInstaller = [&] {
        ++runs;
        closedThen = closed;
    };
    EXPECT_TRUE(controller.End());
    EXPECT_FALSE(controller.End());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(closedThen, (Log{"a"}));
}

}  // namespace
}  // namespace xyf
