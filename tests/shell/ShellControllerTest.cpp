/*
 * Runs a ShellController on a message bus, with the main window replaced by a recorder of the
 * calls the controller makes. Hosts are windows that register with the shell window; the
 * controller turns them into tabs and answers through the view's sync, show and hide calls. Tests
 * perform a step, take the log and usually compare all of it, so that the order of calls and the
 * absence of extra ones are both checked. Messages sent on the bus take effect before the send
 * returns, whereas posted messages and separate host processes need the main loop to run first.
 */
#include "shell/ShellController.h"
#include "profiles/AccountTransfer.h"

#include "platform/BusTestSupport.h"
#include "platform/ProgramPaths.h"
#include "profiles/Scrambler.h"
#include "shell/ShellMenuTables.h"
#include "shell/StartupLoad.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <map>

namespace xyf {
namespace {

using namespace test;

// The main window as the controller sees it: every call it makes, in order.
class FakeView : public ShellView {
public:
    // TakeLog empties this between steps, so a comparison covers the calls made since the last
    // one.
    std::vector<std::string> log;
    std::map<TabKey, std::string> names;  // host window to the test's name for it
    std::vector<TabKey> sockets;
    // Empty stands for a cancelled password dialog.
    std::optional<std::string> password;
    // In order: whether the close was confirmed, the chosen action, and whether to stop asking
    // next time.
    ClosePromptAnswer closeAnswer{true, kCloseOnly, false};
    WindowPlacement placement{10, 20, 900, 700, false};
    bool maximized = false;
    // Paints are counted apart from the log, so expected logs need not list them; tests compare
    // the counts before and after a step.
    int tabBarPaints = 0;
    int statusBarPaints = 0;
    std::vector<std::vector<std::string>> started;
    // While this is unset a start fails; a test that needs a live host supplies a function that
    // spawns one.
    std::function<bool(const std::vector<std::string>&)> startHost;

    std::string Name(TabKey key) const {
        // A window without an entry prints as a question mark. That is what a host started through
        // the controller gets until a test names it.
        auto it = names.find(key);
        return it == names.end() ? "?" : it->second;
    }

    void SyncHosts(const std::vector<ShellTab>& tabs) override {
        // The list replaces the previous one in full and in tab order, so a closed tab leaves no
        // entry behind.
        sockets.clear();
        std::string line = "sync";
        for (const ShellTab& t : tabs) {
            sockets.push_back(TabKeyOf(t.host));
            line += " " + Name(TabKeyOf(t.host));
        }
        log.push_back(line);
    }
    void ShowHost(TabKey host) override { log.push_back("show " + Name(host)); }
    void HideHost(TabKey host) override { log.push_back("hide " + Name(host)); }
    void ShowEnded(TabKey host) override { log.push_back("ended " + Name(host)); }
    bool StartTabHost(const std::vector<std::string>& argv) override {
        // Recorded before the attempt, so failed starts count too.
        started.push_back(argv);
        return startHost ? startHost(argv) : false;
    }
    void OpenTab(const std::string& address) override { log.push_back("open " + address); }
    std::optional<std::string> AskPassword() override {
        log.push_back("password?");
        return password;
    }
    std::optional<std::string> AskRefreshInterval(const std::string&) override { return std::nullopt; }
    void ShowNavigation(bool back, bool forward) override {
        log.push_back("navigation " + std::to_string(back) + std::to_string(forward));
    }
    void RepaintTabBar() override { ++tabBarPaints; }
    void RepaintStatusBar() override { ++statusBarPaints; }
    void Raise() override { log.push_back("raise"); }
    void HideToTray() override { log.push_back("tray"); }
    ClosePromptAnswer ShowClosePrompt(long) override {
        log.push_back("close prompt");
        return closeAnswer;
    }
    std::optional<std::string> ChooseAccountFileToSave() override {
        log.push_back("choose file");
        return std::nullopt;
    }
    std::optional<std::string> ChooseAccountFileToOpen() override {
        log.push_back("choose file to open");
        return fileToOpen;
    }
    std::optional<std::string> fileToOpen;
    WindowPlacement CurrentPlacement() const override { return placement; }
    bool IsMinimized() const override { return false; }
    void ToggleShown() override { log.push_back("show/hide"); }
    void ShowAbout() override { log.push_back("about"); }
    // Empty stands for Cancel. In a filled value each page is optional in itself, and the value
    // stays set for later openings until a test changes it.
    std::optional<FilledOptions> options;
    std::optional<FilledOptions> ShowOptions(OptionsPage start, const AutostartEntry&) override {
        log.push_back("options " + std::to_string(static_cast<int>(start)));
        return options;
    }
    void SwitchProfile() override { log.push_back("switch profile"); }
    void CheckForUpdate() override { log.push_back("check update"); }
    bool UpdateIdle() const override { return updateIdle; }
    bool updateIdle = true;
    void Exit() override { log.push_back("exit"); }
    void RemoveTrayIcon() override { log.push_back("tray icon removed"); }
    SavePromptAnswer ShowSavePrompt(const std::string&) override { return {}; }
    int ShowMessageBox(const std::string& text, const std::string&, MessageButtons) override {
        log.push_back("message " + text);
        // The answer is yes to whatever is asked, so a step that asks first, such as closing a
        // locked tab, goes ahead.
        return kResultYes;
    }

    bool IsMaximized() const override { return maximized; }
    void Maximize() override { log.push_back("maximize"); }
    void SetToolBarVisible(bool v) override { log.push_back("toolbar " + std::to_string(v)); }
    bool IsSideBarExpanded() const override { return false; }
    void SetSideBarExpanded(bool) override {}
    bool IsStatusBarVisible() const override { return true; }
    void SetStatusBarVisible(bool v) override { log.push_back("statusbar " + std::to_string(v)); }
    void SetFullScreenFlag(bool on) override { log.push_back("fullscreen " + std::to_string(on)); }
    void NudgeLayout() override { log.push_back("nudge"); }
};

// A host window in this process, recording what reaches it.
struct Host {
    WindowHandle window;
    std::vector<std::pair<std::uint64_t, std::int64_t>> commands;  // wParam, lParam
    int duplicates = 0;
    int autoRefresh = 0;  // the answer to REFRESH_QUERY
};

class ShellControllerTest : public ::testing::Test {
protected:
    // The first show's side bar: the default profile and the catalogue.
    ShellControllerTest() { controller.LoadSideBar(); }

    // Members are constructed in this order, and the fixture depends on it: the folder must exist
    // before WriteIni fills it, the file before settings reads it, and the bus, settings and view
    // before the controller receives them.
    RuntimeDir runtime;
    TestShell shell{""};
    TempDir folder;
    Settings settings{WriteIni()};
    FakeView view;
    ShellController controller{*shell.bus, settings, view, folder.Path()};
    std::vector<std::unique_ptr<Host>> hosts;
    std::vector<std::string> closed;  // hosts in the order WM_CLOSE reached them

    std::string WriteIni() {
        // Settings takes the home site when it is constructed, so the address has to be in the
        // file by then.
        WriteFile(folder / "x.ini", "[General]\r\nHomeSite=http://home.test/\r\n");
        return folder / "x.ini";
    }

    // Adds a tab the way a host does: a window under the container, a title, then WM_HOST_REGISTER
    // sent to the shell window with the new window's id. The returned reference stays valid as
    // more hosts are added, because the vector holds pointers and the Host objects themselves do
    // not move.
    Host& Register(const std::string& name) {
        auto h = std::make_unique<Host>();
        Host* raw = h.get();
        raw->window = shell.bus->CreateWindow(
            [this, raw, name](const BusMessage& m) -> std::int64_t {
                if (m.msg == WM_CLOSE) closed.push_back(name);
                if (m.msg == WM_HOST_DUPLICATE) ++raw->duplicates;
                if (m.msg == WM_HOST_COMMAND) {
                    // Queries are recorded like other commands, so asking for a menu item's check
                    // mark adds an entry here as well.
                    raw->commands.emplace_back(m.wParam, m.lParam);
                    if (m.lParam == HOST_CMD_REFRESH && m.wParam == REFRESH_QUERY) return raw->autoRefresh;
                }
                return 0;
            },
            controller.ContainerHandle());
        // The name has to be known before the registration is sent, since the controller calls the
        // view during that send and the log line uses the name.
        view.names[TabKeyOf(raw->window)] = name;
        shell.bus->SetWindowText(raw->window, "game");
        shell.bus->Send(shell.bus->ShellWindow(), WM_HOST_REGISTER, 0, raw->window.id);
        hosts.push_back(std::move(h));
        return *raw;
    }

    std::vector<std::string> TakeLog() {
        std::vector<std::string> l;
        l.swap(view.log);
        return l;
    }
};

using Log = std::vector<std::string>;

TEST_F(ShellControllerTest, RegisteredHostsBecomeTabsShownOneAtATime) {
    // The container is the shell window's grandchild, not its direct child.
    EXPECT_EQ(shell.bus->ShellWindow(), shell.bus->GetParent(shell.bus->GetParent(controller.ContainerHandle())));
    Register("a");
    EXPECT_EQ(TakeLog(), (Log{"sync a", "show a"}));
    Register("b");
    // The new tab is the active one; the one before is hidden so Panel2 shows one host only.
    EXPECT_EQ(TakeLog(), (Log{"sync a b", "hide a", "show b"}));
    EXPECT_EQ(controller.Protocol().ActiveIndex(), 1);
    EXPECT_TRUE(controller.Flow().Bar().buttons[kPreviousTabButton].enabled);

    controller.Flow().Activate(0);
    // The two digits are back and forward, both off for tab a, and they are refreshed before the
    // hosts are swapped.
    EXPECT_EQ(TakeLog(), (Log{"navigation 00", "hide b", "show a"}));
    EXPECT_EQ(controller.Protocol().ActiveIndex(), 0);

    // A title change is no registration: nothing is shown or hidden again.
    const int paints = view.tabBarPaints;
    shell.bus->Send(shell.bus->ShellWindow(), WM_HOST_TITLES, 0, 0);
    EXPECT_EQ(TakeLog(), (Log{"sync a b"}));
    EXPECT_GT(view.tabBarPaints, paints);
    EXPECT_EQ(controller.Protocol().ActiveIndex(), 0);
}

TEST_F(ShellControllerTest, ClosingTabsKeepsTheSocketsInStepAndEndsOnTheHomeTab) {
    Register("a");
    Register("b");
    Register("c");
    TakeLog();
    // Of a, b and c the last is active, at index 2. Removing index 1 moves it down, so the active
    // index has to become 1 to go on pointing at c.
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
    // The password typed here becomes the tab's password. Tab a is hidden at once, although b is
    // the active tab and a was not on screen.
    controller.Flow().Protect(0);
    EXPECT_EQ(TakeLog(), (Log{"password?", "hide a"}));
    view.password = "wrong";
    controller.Flow().Activate(0);
    // Switched to, but its host stays hidden.
    EXPECT_EQ(TakeLog(), (Log{"password?", "navigation 00", "hide b", "hide a"}));
    view.password = "secret";
    // Tab a is already the active one, and activating it again repeats the question. The tab being
    // left and the tab being entered are the same, which is why the log hides a before showing it.
    controller.Flow().Activate(0);
    EXPECT_EQ(TakeLog(), (Log{"password?", "navigation 00", "hide a", "show a"}));
}

TEST_F(ShellControllerTest, StateOfTheActiveTabReachesTheBars) {
    Register("a");
    Host& b = Register("b");
    TakeLog();
    // Hosts post their state; the posts are handled from the main loop.
    const auto postAndRun = [&](std::uint32_t msg, std::uint32_t window, std::int64_t value) {
        // ASSERT_TRUE returns from the function it stands in without a value, so this lambda has
        // to return nothing.
        ASSERT_TRUE(shell.bus->Post(shell.bus->ShellWindow(), msg, window, value));
        // Handles pending events without blocking, until none are left.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    };
    postAndRun(WM_HOST_BACK_STATE, b.window.id, 1);
    postAndRun(WM_HOST_PROGRESS, b.window.id, 120);
    // The progress message refreshes the navigation buttons too, hence the second line.
    EXPECT_EQ(TakeLog(), (Log{"navigation 10", "navigation 10"}));
    // The value comes back as it was posted, with no cap at 100.
    EXPECT_EQ(controller.ActiveProgress(), 120);
    // The message carries the id of the window it is about, and that is tab a while b is active.
    postAndRun(WM_HOST_FORWARD_STATE, hosts[0]->window.id, 1);
    EXPECT_TRUE(view.log.empty()) << "a tab in the background changes nothing on screen";

    const int paints = view.statusBarPaints;
    // The query returns the id of a status bar window. A host changes the status text by setting
    // that window's text, which also paints the bar once.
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
    // The fake view just logs the opening of the home site, so there is still no tab and the
    // command has nowhere to go.
    controller.RunToolCommand({ToolAction::kHostCommand, HostCommand::kBack});  // no tab: nothing
    Register("a");
    Host& b = Register("b");
    controller.RunToolCommand({ToolAction::kHostCommand, HostCommand::kStop});
    // The command arrives by way of the main loop, so the loop runs until b, the active tab, has
    // received it.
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
    // The entry is pointed at a folder of the test, so switching autostart on writes there and not
    // into the user's own configuration.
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
    // The general page carried no value, so the account settings are stored while the autostart
    // entry stays off.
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
    // The general options from the previous step are still set in the view, so OK switches
    // autostart on again, this time where the folder cannot be created.
    controller.RunToolCommand({ToolAction::kOptions});
    Log log = TakeLog();
    ASSERT_EQ(log.size(), 2u);
    // rfind with start 0 returns 0 exactly when the text begins with the prefix. The rest of the
    // message is left unchecked but printed on failure.
    EXPECT_EQ(log[1].rfind("message Cannot create folder", 0), 0u) << log[1];
}

TEST_F(ShellControllerTest, MenuCommandsActOnTheRememberedOrTheActiveTab) {
    Host& a = Register("a");
    Host& b = Register("b");
    // The right button makes a the remembered tab for the menu while b stays active, so the
    // commands below show which of the two they act on.
    ASSERT_EQ(controller.Flow().MouseDown(0, MouseButton::kRight, false), TabBarAction::kOpenTabMenu);
    EXPECT_FALSE(controller.Checked(ShellCommand::kLockTab));
    controller.Run(ShellCommand::kLockTab);
    EXPECT_TRUE(controller.Checked(ShellCommand::kLockTab));
    EXPECT_FALSE(controller.Flow().Locked(1));
    controller.Run(ShellCommand::kDuplicateTab);
    EXPECT_EQ(a.duplicates, 1);
    EXPECT_EQ(b.duplicates, 0);

    // Auto-refresh: the tab menu asks the remembered tab, the toolbar's drop-down the active one.
    b.autoRefresh = 1;
    // Each check asks its tab with a query and uses the answer: a replies 0 and b replies 1.
    EXPECT_FALSE(controller.Checked(ShellCommand::kTabAutoRefresh));
    EXPECT_TRUE(controller.Checked(ShellCommand::kAutoRefresh));
    controller.Run(ShellCommand::kTabAutoRefresh);
    controller.Run(ShellCommand::kAutoRefresh);
    // Two entries each: the query from the check above, then the toggle, which is therefore the
    // last one.
    ASSERT_TRUE(RunUntil([&] { return a.commands.size() == 2 && b.commands.size() == 2; }));
    EXPECT_EQ(a.commands.back(), (std::pair<std::uint64_t, std::int64_t>{REFRESH_TOGGLE, HOST_CMD_REFRESH}));
    EXPECT_EQ(b.commands.back(), (std::pair<std::uint64_t, std::int64_t>{REFRESH_TOGGLE, HOST_CMD_REFRESH}));

    // The active tab captures nothing: the save command says so.
    TakeLog();
    controller.Run(ShellCommand::kSaveAccount);
    EXPECT_EQ(TakeLog(), (Log{std::string("message ") + kNoAccountText}));

    // Closing the locked remembered tab asks first.
    controller.Run(ShellCommand::kCloseTab);
    // The message box answers yes, so a closes. Tab b was active and stays on screen, so the log
    // has a sync but no show or hide.
    EXPECT_EQ(TakeLog(), (Log{std::string("message ") + kCloseLockedText, "sync b"}));
    EXPECT_EQ(closed, (Log{"a"}));
}

// The main menu and the tray menu, row by row: captions in order, separators, and what each item
// does.
TEST_F(ShellControllerTest, MainAndTrayMenusRowByRow) {
    struct Row {
        const char* caption;
        const char* effect;  // the view's log, or "" for a separator
    };
    const std::string home = settings.HomeSite();
    // Runs each item's command and takes the log right away, so an effect is matched with the row
    // that caused it. Separators must carry no command and are not run.
    auto check = [&](const std::vector<MenuEntry>& entries, const std::vector<Row>& rows) {
        // A size mismatch leaves the lambda here, which keeps the indexing below in range.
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
    // The condition asks the view at the time of the call, so flipping updateIdle changes the
    // answer of the same entry without rebuilding the menu.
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
    // Guards the size() - 2 below: the size is unsigned, so on an empty list the subtraction would
    // wrap round to a huge index.
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(std::string(entries[entries.size() - 2].caption), "保存当前帐号");
    const MenuEntry& last = entries.back();
    EXPECT_EQ(std::string(last.caption), "管理帐号数据");
    controller.Run(last.command);
    EXPECT_EQ(TakeLog(), (Log{"options 1"}));
}

TEST_F(ShellControllerTest, FullScreenTogglesTheBarsAndTheLeaveButton) {
    // Held as a reference, so it shows the button's present state after each step.
    const TabBarButton& leave = controller.Flow().Bar().buttons[kExitFullScreenButton];
    controller.RunToolCommand({ToolAction::kFullScreen});
    EXPECT_TRUE(controller.IsFullScreen());
    EXPECT_TRUE(leave.visible);
    // The flag is set first and the layout is nudged last, in both directions. Leaving has no
    // entry that undoes the maximise.
    EXPECT_EQ(TakeLog(), (Log{"fullscreen 1", "maximize", "toolbar 0", "statusbar 0", "nudge"}));
    // The result tells whether the controller took the key: false for an ordinary key, true for
    // Escape during full screen.
    EXPECT_FALSE(controller.HandleKey(ShellKey::kOther));
    EXPECT_TRUE(controller.HandleKey(ShellKey::kEscape));
    EXPECT_FALSE(controller.IsFullScreen());
    EXPECT_FALSE(leave.visible);
    EXPECT_EQ(TakeLog(), (Log{"fullscreen 0", "toolbar 1", "statusbar 1", "nudge"}));
}

TEST_F(ShellControllerTest, CloseRequestThenDestroyClosesEveryHostOnce) {
    Register("a");
    Register("b");
    TakeLog();
    // The request just asks. Closing the hosts and storing the placement wait for End, so a caller
    // needs both steps, in this order.
    EXPECT_TRUE(controller.CloseRequested());
    EXPECT_EQ(TakeLog(), (Log{"close prompt"}));
    EXPECT_TRUE(controller.End());
    ASSERT_FALSE(view.log.empty());
    EXPECT_EQ(view.log.front(), "tray icon removed");  // before the tabs close
    EXPECT_EQ(closed, (Log{"a", "b"}));
    EXPECT_TRUE(controller.Protocol().Tabs().empty());
    // The view's placement is stored during End and reads back unchanged: its position is in the
    // file, so the work area passed here is not used for centring.
    EXPECT_EQ(settings.ReadWindowPlacement(1366, 728), view.placement);
    // A repeated End returns false and sends no host a second close message.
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
        // Copies the list at the moment of the call. Comparing the copy afterwards shows that a
        // had received its close message before the installer step ran.
        closedThen = closed;
    };
    EXPECT_TRUE(controller.End());
    EXPECT_FALSE(controller.End());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(closedThen, (Log{"a"}));
}

// A refreshed games.xml: every row of the old tree is gone, the new catalogue is shown.
TEST_F(ShellControllerTest, ReloadedCatalogueRebuildsTheTreeFromTheFile) {
    const auto store = [&](const std::string& game) {
        // The catalogue file is stored scrambled, so plain XML has to go through Scramble first.
        // The one word serves as version and as game caption.
        WriteFile(folder / "games.xml",
                  Scramble("<?xml version=\"1.0\"?><games version=\"" + game + "\"><game caption=\"" + game + "\"/></games>"));
    };
    // The first catalogue row follows the two fixed rows.
    const auto firstGame = [&] { return controller.Tree().NextSibling(controller.Tree().MyGamesRow()); };
    store("old");
    controller.ReloadCatalogue();
    // Kept past the reload to show that the id of a removed row is no longer accepted, even though
    // a new row now stands in its place.
    const RowId oldRow = firstGame();
    EXPECT_EQ(controller.Tree().Caption(oldRow), "old");
    EXPECT_EQ(controller.TheCatalogue().Version(), "old");

    store("new");
    controller.ReloadCatalogue();
    EXPECT_FALSE(controller.Tree().Valid(oldRow));
    EXPECT_EQ(controller.Tree().Caption(firstGame()), "new");
    EXPECT_EQ(controller.TheCatalogue().Version(), "new");
    EXPECT_TRUE(controller.Tree().Valid(controller.Tree().RecentRow()));
}

TEST_F(ShellControllerTest, CloseActionsWorkOnTheProgramFolder) {
    WriteFile(folder / kUserDatFile, "x");
    // The account file is deleted while the request is handled, without waiting for End.
    view.closeAnswer = {true, kCloseClearAccounts, false};
    EXPECT_TRUE(controller.CloseRequested());
    EXPECT_FALSE(std::filesystem::exists(folder / kUserDatFile));

    view.closeAnswer = {true, kCloseExportAccounts, false};
    TakeLog();
    EXPECT_TRUE(controller.CloseRequested());  // a cancelled save dialog still closes
    EXPECT_EQ(TakeLog(), (Log{"close prompt", "choose file"}));

    // An unconfirmed prompt makes the request return false, which keeps the window open.
    view.closeAnswer = {false, kCloseOnly, false};
    EXPECT_FALSE(controller.CloseRequested());
}

TEST_F(ShellControllerTest, AccountMenuImportsAndExportsThroughTheFileDialogs) {
    // Cancelled dialogs: nothing but the dialog.
    TakeLog();
    controller.Run(ShellCommand::kExportAccounts);
    controller.Run(ShellCommand::kImportAccounts);
    EXPECT_EQ(TakeLog(), (Log{"choose file", "choose file to open"}));

    // A file that cannot be opened: the error's own text, and the shell goes on.
    view.fileToOpen = folder / "missing.acc";
    controller.Run(ShellCommand::kImportAccounts);
    // One line for the dialog and one for the message: the failure is handled inside the command
    // and does not escape from Run.
    Log log = TakeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("message Cannot open file", 0), 0u) << log[1];

    // A plain file that is no account file: the import's failure message.
    WriteFile(folder / "plain.acc", "<folder/>");
    view.fileToOpen = folder / "plain.acc";
    controller.Run(ShellCommand::kImportAccounts);
    EXPECT_EQ(TakeLog(), (Log{"choose file to open", std::string("message ") + kImportFailedText}));
}

// Tab hosts as processes of their own (the bus test's peer), which can die.
TEST_F(ShellControllerTest, ADeadTabShowsThatItEndedAndStartsAgainInPlace) {
    const std::string container = std::to_string(controller.ContainerHandle().id);
    const std::string game = "休闲游戏\\连连看\\";
    // Starts a separate host process. After the socket path come the container's window id, the
    // game's path and the user; the title is passed through the environment.
    auto peer = [&](const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
        std::vector<std::string> a{XYF_BUS_PEER, "host", shell.paths.socket};
        a.insert(a.end(), args.begin(), args.end());
        return Spawn(a, env);
    };
    // A reference to the controller's own list, so the checks below see each change without
    // fetching it again.
    const auto& tabs = controller.Protocol().Tabs();
    Register("a");
    pid_t first = peer({container, game, "张三"}, {{"XYF_PEER_TITLE", "连连看"}});
    // Another process registers in its own time, so the loop runs until its tab and its title have
    // both arrived.
    ASSERT_TRUE(RunUntil([&] { return tabs.size() == 2 && tabs[1].title == "连连看"; }));
    // A copy, because the tab's host is replaced on restart and the old handle is needed for the
    // comparison below.
    const WindowHandle dead = tabs[1].host;
    view.names[TabKeyOf(dead)] = "game";
    Register("c");
    controller.Flow().ToggleLock(1);
    controller.Flow().Activate(1);
    TakeLog();

    // The process ends without its tab being closed. The controller learns of this while the loop
    // runs, and it marks the tab as ended instead of removing it, so the indexes of the other tabs
    // do not shift.
    KillAndReap(first);
    ASSERT_TRUE(RunUntil([&] { return tabs[1].ended; }));
    EXPECT_EQ(TakeLog(), (Log{"ended game"})) << "the active tab's area shows it at once";
    // Coming back to it shows the ended page, never the socket's old picture.
    controller.Flow().Activate(2);
    controller.Flow().Activate(1);
    EXPECT_EQ(TakeLog(), (Log{"navigation 00", "hide game", "show c", "navigation 00", "hide c", "ended game"}));
    shell.bus->Send(shell.bus->ShellWindow(), WM_HOST_TITLES, 0, 0);
    EXPECT_EQ(tabs[1].title, "连连看") << "a dead tab keeps its caption";
    EXPECT_FALSE(controller.RestartTab(0)) << "a live tab does not start again";
    TakeLog();

    // A program that does not start: said so, and the tab can be tried again.
    controller.RunToolCommand({ToolAction::kHostCommand, HostCommand::kRefreshNow});
    EXPECT_EQ(TakeLog(), (Log{std::string("message ") + kRestartFailedText}));
    // The mark must be cleared after a failed start, or the next attempt would be refused as
    // already starting.
    EXPECT_FALSE(tabs[1].restarting);

    // The toolbar's refresh: the same arguments as the first start, and the tab in its place.
    pid_t second = -1;
    view.startHost = [&](const std::vector<std::string>& argv) {
        // The first argument is the program's own path. The peer program stands in for it, so just
        // the rest is passed on: container, game and user.
        second = peer(std::vector<std::string>(argv.begin() + 1, argv.end()), {});
        return second > 0;
    };
    controller.RunToolCommand({ToolAction::kHostCommand, HostCommand::kRefreshNow});
    ASSERT_EQ(view.started.size(), 2u);
    EXPECT_EQ(view.started[1], (std::vector<std::string>{ExecutablePath(), container, game, "张三"}));
    // The process was spawned but has not registered, as the loop has not run since; a second
    // start now would produce two hosts for one tab.
    EXPECT_FALSE(controller.RestartTab(1)) << "already starting";
    // The registration of the new host takes over the ended tab, so the count stays at 3 and
    // nothing is appended at the end.
    ASSERT_TRUE(RunUntil([&] { return !tabs[1].ended; }));
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_NE(tabs[1].host, dead);
    // The second peer was started without a title in its environment, so this is the caption the
    // tab had kept.
    EXPECT_EQ(tabs[1].title, "连连看");
    EXPECT_EQ(tabs[1].user, "张三");
    EXPECT_EQ(controller.Protocol().ActiveIndex(), 1);
    EXPECT_TRUE(controller.Flow().Locked(1)) << "its marks stay with the tab";
    EXPECT_EQ(view.sockets[1], TabKeyOf(tabs[1].host));
    // The new window has no name in the fake view, hence the question mark.
    EXPECT_EQ(view.log.back(), "show ?");
    KillAndReap(second);
}

TEST(ShellControllerCloseTest, AFailedSettingsWriteIsShownAndKeepsTheWindow) {
    RuntimeDir runtime;
    TestShell shell{""};
    TempDir folder;
    WriteFile(folder / "file", "");  // a settings file under a plain file cannot be written
    // The constructor accepts a path that cannot be used; the failure appears with the first
    // write.
    Settings settings(folder / "file/x.ini");
    FakeView view;
    ShellController controller(*shell.bus, settings, view, folder.Path());
    view.closeAnswer = {true, kCloseOnly, true};  // "下次不再提示" is written
    // The failed write turns a confirmed close into a refusal. The log holds the prompt and then
    // the message.
    EXPECT_FALSE(controller.CloseRequested());
    ASSERT_EQ(view.log.size(), 2u);
    EXPECT_EQ(view.log[1].rfind("message ", 0), 0u) << view.log[1];
}

TEST(ShellControllerStartTest, LoadFailuresAreShownOnceTheWindowAsks) {
    RuntimeDir runtime;
    TestShell shell{""};
    TempDir folder;
    WriteFile(folder / "defaultuser.dat", "damaged");
    Settings settings(folder / "x.ini");
    FakeView view;
    ShellController controller(*shell.bus, settings, view, folder.Path());
    // The damaged profile is moved aside here, and the problem is queued instead of shown.
    controller.LoadSideBar();
    ASSERT_EQ(controller.StartupProblems().size(), 1u);
    EXPECT_TRUE(view.log.empty()) << "nothing is shown before the window is on screen";
    // A problem reported from elsewhere joins the same queue, and the queue is shown in order of
    // arrival.
    controller.ReportStartupProblem("Bitmap image is not valid");
    controller.ShowStartupProblems();
    ASSERT_EQ(view.log.size(), 2u);
    // The message names the file the damaged profile was moved to. The check stops at the dash,
    // since the rest of that name is not fixed here.
    EXPECT_EQ(view.log[0].rfind(std::string("message ") + kDamagedProfileText + "\ndefaultuser.dat.damaged-", 0), 0u)
        << view.log[0];
    EXPECT_EQ(view.log[1], "message Bitmap image is not valid");
    controller.ShowStartupProblems();
    EXPECT_EQ(view.log.size(), 2u) << "each is shown once";
}

// The side bar's tree is the game lists' view: it starts with the two fixed rows, and a game
// added to my games appears under "我的游戏" with the widget told to repaint.
TEST_F(ShellControllerTest, GameListChangesReachTheSideBarTree) {
    GameTree& tree = controller.Tree();
    // The folder has no games.xml, so no catalogue rows follow the two fixed ones.
    ASSERT_EQ(tree.VisibleCount(), 2u);
    EXPECT_EQ(tree.Caption(tree.VisibleId(0)), kRecentGamesCaption);
    EXPECT_EQ(tree.Caption(tree.VisibleId(1)), kMyGamesCaption);
    int repaints = 0;
    controller.TreeView().onChanged = [&] { ++repaints; };
    controller.Lists().AddMyGame("http://game.test/", false);
    EXPECT_EQ(repaints, 1);
    ASSERT_EQ(tree.ChildCount(tree.MyGamesRow()), 1u);
    EXPECT_TRUE(tree.IsListEntry(tree.FirstChild(tree.MyGamesRow())));
}

// The profile switch: the dialog's profile becomes the shell's and the side bar's two lists are
// its lists; cancelled, the default profile. Open tabs stay.
TEST_F(ShellControllerTest, SwitchProfileRebindsTheListsAndLeavesTheTabs) {
    controller.Profile().SetPasswordCost({1, 8192});
    controller.Lists().AddMyGame("http://default.test/", false);
    Register("a");
    TakeLog();
    GameTree& tree = controller.Tree();
    std::vector<std::string> names;
    // A new profile "bob" with one game of its own in my games.
    controller.SwitchProfile([&](ProfileLogin& login, const std::string& name) {
        names.push_back(name);
        if (login.Validate({LoginMode::kNewProfile, "bob", "pw", "pw"}).kind != LoginOutcome::Kind::kSucceeded) return false;
        return true;
    });
    EXPECT_EQ(names, std::vector<std::string>{""}) << "the switch fills in no name";
    EXPECT_EQ(controller.Profile().Path(), folder / "userdata/bob.dat");
    EXPECT_EQ(settings.Login(), "bob");
    EXPECT_FALSE(tree.Expanded(tree.MyGamesRow()));
    // Expand returns false for a row without children, so the game added to the default profile
    // earlier is not carried over to bob.
    EXPECT_FALSE(tree.Expand(tree.MyGamesRow())) << "bob's my games is empty";
    controller.Lists().AddMyGame("http://bob.test/", false);
    EXPECT_EQ(tree.ChildCount(tree.MyGamesRow()), 1u);

    // A wrong password, then the close button: the default profile and its list.
    controller.SwitchProfile([&](ProfileLogin& login, const std::string&) {
        EXPECT_EQ(login.Validate({LoginMode::kLogin, "bob", "wrong", ""}).text, kWrongPasswordText);
        return false;
    });
    EXPECT_EQ(controller.Profile().Path(), controller.Profile().DefaultProfilePath());
    EXPECT_EQ(settings.Login(), "bob");
    // A switch can leave the row collapsed, so it is expanded before its children are read. The
    // one child is the default profile's own game; bob's did not mix in.
    ASSERT_TRUE(tree.Expand(tree.MyGamesRow()));
    ASSERT_EQ(tree.ChildCount(tree.MyGamesRow()), 1u);
    EXPECT_EQ(tree.Node(tree.FirstChild(tree.MyGamesRow())).attribute("location").as_string(),
              std::string("http://default.test/"));

    // Back to bob with his password: his list again.
    controller.SwitchProfile([&](ProfileLogin& login, const std::string&) {
        return login.Validate({LoginMode::kLogin, "bob", "pw", ""}).kind == LoginOutcome::Kind::kSucceeded;
    });
    ASSERT_TRUE(tree.Expand(tree.MyGamesRow()));
    EXPECT_EQ(tree.Node(tree.FirstChild(tree.MyGamesRow())).attribute("location").as_string(),
              std::string("http://bob.test/"));

    EXPECT_TRUE(closed.empty()) << "no tab was closed";
    EXPECT_EQ(controller.Protocol().Tabs().size(), 1u);
    // A message line in the log would mean that one of the three switches reported a problem.
    for (const std::string& line : TakeLog()) EXPECT_EQ(line.rfind("message ", 0), std::string::npos) << line;
}

TEST_F(ShellControllerTest, SwitchShowsWhatDidNotStopTheLoginAfterTheDialog) {
    controller.Profile().SetPasswordCost({1, 8192});
    // The fixture opened its settings from a regular file. With a directory in its place, storing
    // the login name fails later on.
    WriteFile(folder / "x.ini", "");
    std::filesystem::remove(folder / "x.ini");
    std::filesystem::create_directory(folder / "x.ini");  // the settings file cannot be written
    bool dialogOpen = false;
    controller.SwitchProfile([&](ProfileLogin& login, const std::string&) {
        dialogOpen = true;
        const bool ok = login.Validate({LoginMode::kNewProfile, "bob", "pw", "pw"}).kind == LoginOutcome::Kind::kSucceeded;
        // A problem met during Validate has to wait until this callback returns.
        EXPECT_TRUE(view.log.empty()) << "nothing is shown while the dialog is open";
        return ok;
    });
    ASSERT_TRUE(dialogOpen);
    EXPECT_EQ(controller.Profile().Path(), folder / "userdata/bob.dat");
    // There is one message, and the login stands: failing to store the name does not undo the
    // switch.
    ASSERT_EQ(view.log.size(), 1u);
    EXPECT_NE(view.log[0].find("x.ini"), std::string::npos) << view.log[0];
}

TEST(ShellControllerStartTest, StartUpLoginOnlyForAnExistingLastProfile) {
    RuntimeDir runtime;
    TestShell shell{""};
    TempDir folder;
    std::filesystem::create_directory(folder / "userdata");
    WriteFile(folder / "userdata/alice.dat",
              Scramble("<?xml version=\"1.0\"?><folder password=\"pw\"><folder/><folder><folder/><folder/></folder></folder>"));
    WriteFile(folder / "defaultuser.dat", "damaged");
    // No name, a name without a profile, a name with path parts that leads to an existing file,
    // and a plain name with a profile. The last one alone brings up the login.
    for (const char* last : {"", "carol", "../userdata/alice", "alice"}) {
        SCOPED_TRACE(last);
        Settings settings(folder / "x.ini");
        settings.SetLogin(last);
        FakeView view;
        ShellController controller(*shell.bus, settings, view, folder.Path());
        std::vector<std::string> asked;
        // This has to run before LoadSideBar, which opens the default profile when nobody is
        // logged in and would then move the damaged file aside.
        controller.LogInAtStart([&](ProfileLogin& login, const std::string& name) {
            asked.push_back(name);
            return login.Validate({LoginMode::kLogin, name, "pw", ""}).kind == LoginOutcome::Kind::kSucceeded;
        });
        controller.LoadSideBar();
        if (std::string(last) == "alice") {
            EXPECT_EQ(asked, std::vector<std::string>{"alice"});
            EXPECT_EQ(controller.Profile().Path(), folder / "userdata/alice.dat");
            // The default profile is not opened, so its damage is no concern of this start.
            EXPECT_TRUE(controller.StartupProblems().empty());
            EXPECT_TRUE(std::filesystem::exists(folder / "defaultuser.dat"));
        } else {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(controller.Profile().Path(), controller.Profile().DefaultProfilePath());
            EXPECT_EQ(controller.StartupProblems().size(), 1u) << "the damaged default profile is moved aside";
            // This round moved the damaged file aside, so it is written again to give the next
            // round the same start.
            WriteFile(folder / "defaultuser.dat", "damaged");
        }
        EXPECT_EQ(controller.Tree().VisibleCount(), 2u);
    }
}

}  // namespace
}  // namespace xyf
