#include "ShellControllerFixture.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

using namespace test;

// A refreshed games.xml: every row of the old tree is gone, the new catalogue is shown.
TEST_F(ShellControllerTest, ReloadedCatalogueRebuildsTheTreeFromTheFile) {
    const auto store = [&](const std::string& game) {
        WriteFile(folder / "games.xml",
                  Scramble("<?xml version=\"1.0\"?><games version=\"" + game + "\"><game caption=\"" + game + "\"/></games>"));
    };
    // The first catalogue row follows the two fixed rows.
    const auto firstGame = [&] { return controller.Tree().NextSibling(controller.Tree().MyGamesRow()); };
    store("old");
    controller.ReloadCatalogue();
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
    view.closeAnswer = {true, kCloseClearAccounts, false};
    EXPECT_TRUE(controller.CloseRequested());
    EXPECT_FALSE(std::filesystem::exists(folder / kUserDatFile));

    view.closeAnswer = {true, kCloseExportAccounts, false};
    TakeLog();
    EXPECT_TRUE(controller.CloseRequested());  // a cancelled save dialog still closes
    EXPECT_EQ(TakeLog(), (Log{"close prompt", "choose file"}));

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
    auto peer = [&](const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
        std::vector<std::string> a{XYF_BUS_PEER, "host", shell.paths.socket};
        a.insert(a.end(), args.begin(), args.end());
        return Spawn(a, env);
    };
    const auto& tabs = controller.Protocol().Tabs();
    Register("a");
    pid_t first = peer({container, game, "张三"}, {{"XYF_PEER_TITLE", "连连看"}});
    ASSERT_TRUE(RunUntil([&] { return tabs.size() == 2 && tabs[1].title == "连连看"; }));
    const WindowHandle dead = tabs[1].host;
    view.names[TabKeyOf(dead)] = "game";
    Register("c");
    controller.Flow().ToggleLock(1);
    controller.Flow().Activate(1);
    TakeLog();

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
    EXPECT_FALSE(tabs[1].restarting);

    // The toolbar's refresh: the same arguments as the first start, and the tab in its place.
    pid_t second = -1;
    view.startHost = [&](const std::vector<std::string>& argv) {
        second = peer(std::vector<std::string>(argv.begin() + 1, argv.end()), {});
        return second > 0;
    };
    controller.RunToolCommand({ToolAction::kHostCommand, HostCommand::kRefreshNow});
    ASSERT_EQ(view.started.size(), 2u);
    EXPECT_EQ(view.started[1], (std::vector<std::string>{ExecutablePath(), container, game, "张三"}));
    EXPECT_FALSE(controller.RestartTab(1)) << "already starting";
    ASSERT_TRUE(RunUntil([&] { return !tabs[1].ended; }));
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_NE(tabs[1].host, dead);
    EXPECT_EQ(tabs[1].title, "连连看");
    EXPECT_EQ(tabs[1].user, "张三");
    EXPECT_EQ(controller.Protocol().ActiveIndex(), 1);
    EXPECT_TRUE(controller.Flow().Locked(1)) << "its marks stay with the tab";
    EXPECT_EQ(view.sockets[1], TabKeyOf(tabs[1].host));
    EXPECT_EQ(view.log.back(), "show ?");
    KillAndReap(second);
}

// A tab host that stops answering (SIGSTOP): its tab says so, commands to it give up at once,
// it comes back by itself, and "重新开始" ends it and starts it again in place.
TEST_F(ShellControllerTest, AHungTabSaysSoAndStartsAgainInPlace) {
    const std::string container = std::to_string(controller.ContainerHandle().id);
    const std::string game = "休闲游戏\\连连看\\";
    auto peer = [&](const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
        std::vector<std::string> a{XYF_BUS_PEER, "host", shell.paths.socket};
        a.insert(a.end(), args.begin(), args.end());
        return Spawn(a, env);
    };
    const auto& tabs = controller.Protocol().Tabs();
    guint watch = g_timeout_add(50, [](gpointer c) -> gboolean {
        static_cast<ShellController*>(c)->WatchHosts();
        return G_SOURCE_CONTINUE;
    }, &controller);
    Register("a");
    pid_t host = peer({container, game, "张三"}, {{"XYF_PEER_TITLE", "连连看"}});
    ASSERT_TRUE(RunUntil([&] { return tabs.size() == 2 && tabs[1].title == "连连看"; }));
    view.names[TabKeyOf(tabs[1].host)] = "game";
    TakeLog();

    ::kill(host, SIGSTOP);
    ASSERT_TRUE(RunUntil([&] { return tabs[1].hung; }, 20s));
    EXPECT_EQ(TakeLog(), (Log{"hung game"})) << "the active tab's area says so at once";
    EXPECT_EQ(ShownCaption(tabs[1]), std::string(kHungMark) + "[张三]连连看");
    // Commands that need the host give up at once and say so; switching away and back shows
    // the notice, never the socket.
    controller.Run(ShellCommand::kSaveAccount);
    controller.RunToolCommand({ToolAction::kHostCommand, HostCommand::kRefreshNow});
    ASSERT_EQ(controller.Flow().MouseDown(1, MouseButton::kRight, false), TabBarAction::kOpenTabMenu);
    controller.Run(ShellCommand::kDuplicateTab);
    const std::string hungText = std::string("message ") + kHostNotAnsweringText;
    EXPECT_EQ(TakeLog(), (Log{hungText, hungText, hungText}));
    controller.Flow().Activate(0);
    controller.Flow().Activate(1);
    EXPECT_EQ(TakeLog(), (Log{"navigation 00", "hide game", "show a", "navigation 00", "hide a", "hung game"}));
    // "等待" shows the page until the host has had its time again.
    controller.WaitForActiveTab();
    EXPECT_EQ(TakeLog(), (Log{"show game"}));
    ASSERT_TRUE(RunUntil([&] { return tabs[1].hung; }, 20s));
    EXPECT_EQ(TakeLog(), (Log{"hung game"}));
    // It answers again: the notice goes by itself.
    ::kill(host, SIGCONT);
    ASSERT_TRUE(RunUntil([&] { return !tabs[1].hung; }, 20s));
    EXPECT_EQ(TakeLog(), (Log{"show game"}));
    EXPECT_EQ(ShownCaption(tabs[1]), "[张三]连连看");

    // "重新开始": the stopped host is ended, and a new one with the same arguments takes the tab.
    ::kill(host, SIGSTOP);
    ASSERT_TRUE(RunUntil([&] { return tabs[1].hung; }, 20s));
    pid_t second = -1;
    view.startHost = [&](const std::vector<std::string>& argv) {
        second = peer(std::vector<std::string>(argv.begin() + 1, argv.end()), {});
        return second > 0;
    };
    const WindowHandle old = tabs[1].host;
    controller.RestartHungTab();
    EXPECT_EQ(WaitExit(host), 128 + SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return tabs[1].host != old && !tabs[1].ended; }));
    ASSERT_EQ(view.started.size(), 1u);
    EXPECT_EQ(view.started[0], (std::vector<std::string>{ExecutablePath(), container, game, "张三"}));
    EXPECT_EQ(tabs.size(), 2u);
    EXPECT_FALSE(tabs[1].hung);
    EXPECT_EQ(tabs[1].title, "连连看");
    g_source_remove(watch);
    KillAndReap(second);
}

TEST(ShellControllerCloseTest, AFailedSettingsWriteIsShownAndKeepsTheWindow) {
    RuntimeDir runtime;
    TestShell shell{""};
    TempDir folder;
    WriteFile(folder / "file", "");  // a settings file under a plain file cannot be written
    Settings settings(folder / "file/x.ini");
    FakeView view;
    ShellController controller(*shell.bus, settings, view, folder.Path());
    view.closeAnswer = {true, kCloseOnly, true};  // "下次不再提示" is written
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
    controller.LoadSideBar();
    ASSERT_EQ(controller.StartupProblems().size(), 1u);
    EXPECT_TRUE(view.log.empty()) << "nothing is shown before the window is on screen";
    controller.ReportStartupProblem("Bitmap image is not valid");
    controller.ShowStartupProblems();
    ASSERT_EQ(view.log.size(), 2u);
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
    for (const std::string& line : TakeLog()) EXPECT_EQ(line.rfind("message ", 0), std::string::npos) << line;
}

TEST_F(ShellControllerTest, SwitchShowsWhatDidNotStopTheLoginAfterTheDialog) {
    controller.Profile().SetPasswordCost({1, 8192});
    WriteFile(folder / "x.ini", "");
    std::filesystem::remove(folder / "x.ini");
    std::filesystem::create_directory(folder / "x.ini");  // the settings file cannot be written
    bool dialogOpen = false;
    controller.SwitchProfile([&](ProfileLogin& login, const std::string&) {
        dialogOpen = true;
        const bool ok = login.Validate({LoginMode::kNewProfile, "bob", "pw", "pw"}).kind == LoginOutcome::Kind::kSucceeded;
        EXPECT_TRUE(view.log.empty()) << "nothing is shown while the dialog is open";
        return ok;
    });
    ASSERT_TRUE(dialogOpen);
    EXPECT_EQ(controller.Profile().Path(), folder / "userdata/bob.dat");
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
    for (const char* last : {"", "carol", "../userdata/alice", "alice"}) {
        SCOPED_TRACE(last);
        Settings settings(folder / "x.ini");
        settings.SetLogin(last);
        FakeView view;
        ShellController controller(*shell.bus, settings, view, folder.Path());
        std::vector<std::string> asked;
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
            WriteFile(folder / "defaultuser.dat", "damaged");
        }
        EXPECT_EQ(controller.Tree().VisibleCount(), 2u);
    }
}


}  // namespace
}  // namespace xyf
