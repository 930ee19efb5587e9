/*
 * Records what a ShellController does to its window and hosts, so that tests can compare it with
 * exact sequences. Register puts a window on the bus and announces it to the shell; the controller
 * responds through ShellView calls, which FakeView mostly turns into log lines, and TakeLog hands
 * those over. Dialog answers are fields that a test sets before the step that asks for them. Steps
 * passed to RunSoon and RunLater are only stored, so a test has to call them itself. Messages
 * reaching the hosts end up in their own records and in the shared close order.
 */
#pragma once
// The controller under test with a fake main window and hosts in this process.
#include "shell/controller/ShellController.h"
#include "profiles/AccountTransfer.h"

#include "platform/BusTestSupport.h"
#include "platform/ProgramPaths.h"
#include "profiles/Scrambler.h"
#include "shell/menus/ShellMenuTables.h"
#include "shell/controller/StartupLoad.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>

namespace xyf::test {

// The main window as the controller sees it: every call it makes, in order.
class FakeView : public ShellView {
public:
    std::vector<std::string> log;
    std::map<TabKey, std::string> names;  // host window to the test's name for it
    std::vector<TabKey> sockets;
    std::optional<std::string> password;
    ClosePromptAnswer closeAnswer{true, kCloseOnly, false};
    // The end of the shell saves this through CurrentPlacement, and the closing test reads the
    // same values back from the settings.
    WindowPlacement placement{10, 20, 900, 700, false};
    bool maximized = false;
    int tabBarPaints = 0;
    int statusBarPaints = 0;
    std::vector<std::vector<std::string>> started;
    std::function<bool(const std::vector<std::string>&)> startHost;

    // A window the test has not named prints as "?", so a host started again under a new window
    // shows up as "show ?".
    std::string Name(TabKey key) const {
        auto it = names.find(key);
        return it == names.end() ? "?" : it->second;
    }

    // Replaces sockets with the hosts in tab order and logs the whole list as one line, so tabs a
    // and b give "sync a b".
    void SyncHosts(const std::vector<ShellTab>& tabs) override {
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
    void ShowHung(TabKey host) override { log.push_back("hung " + Name(host)); }
    // The arguments are recorded before the outcome is known, so a failed start counts in started
    // too. Without a startHost the start fails.
    bool StartTabHost(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return startHost ? startHost(argv) : false;
    }
    void OpenTab(const std::string& address) override { log.push_back("open " + address); }
    std::optional<std::string> AskPassword() override {
        log.push_back("password?");
        return password;
    }
    std::optional<std::string> AskRefreshInterval(const std::string&) override { return std::nullopt; }
    // The two flags print as digits, back first: back possible and forward not gives "navigation
    // 10".
    void ShowNavigation(bool back, bool forward) override {
        log.push_back("navigation " + std::to_string(back) + std::to_string(forward));
    }
    // Repaints are counted and kept out of the log, where their number would upset the exact
    // comparisons.
    void RepaintTabBar() override { ++tabBarPaints; }
    void RepaintStatusBar() override { ++statusBarPaints; }
    void Raise() override { log.push_back("raise"); }
    // Steps for the main loop, run by the test.
    std::vector<std::function<void()>> soon;
    void RunSoon(std::function<void()> step) override { soon.push_back(std::move(step)); }
    // Steps for later, with their delays, run by the test.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> later;
    void RunLater(std::chrono::milliseconds delay, std::function<void()> step) override {
        later.emplace_back(delay, std::move(step));
    }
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
    // Left unset, it stands for a cancelled open dialog.
    std::optional<std::string> fileToOpen;
    WindowPlacement CurrentPlacement() const override { return placement; }
    bool IsMinimized() const override { return false; }
    void ToggleShown() override { log.push_back("show/hide"); }
    void ShowAbout() override { log.push_back("about"); }
    std::optional<FilledOptions> options;
    // The page is logged as its enum number: the account page gives "options 1", the general page
    // "options 0".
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
    // What happens while the prompt waits (a record from another tab); answered with Cancel.
    std::function<void()> duringPrompt;
    SavePromptAnswer ShowSavePrompt(const std::string&, const std::string& location) override {
        log.push_back("prompt " + location);
        // The hook is emptied before it is called, so a prompt opened from inside it would not run
        // it a second time. Whatever it logs falls between "prompt" and "prompt closed", which
        // shows whether two prompts overlapped.
        if (duringPrompt) std::exchange(duringPrompt, nullptr)();
        log.push_back("prompt closed");
        return {};
    }
    // Every question is answered with Yes, so closing a locked tab logs its question and then goes
    // ahead.
    int ShowMessageBox(const std::string& text, const std::string&, MessageButtons) override {
        log.push_back("message " + text);
        return kResultYes;
    }

    // With the default false, entering full screen also logs "maximize".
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
};

class ShellControllerTest : public ::testing::Test {
protected:
    // The first show's side bar: the default profile and the catalogue.
    ShellControllerTest() { controller.LoadSideBar(); }

    RuntimeDir runtime;
    TestShell shell{""};
    TempDir folder;
    // WriteIni runs while the members are being built and uses folder, so folder must stay
    // declared above settings. The controller takes settings and view by reference and must stay
    // below both.
    Settings settings{WriteIni()};
    FakeView view;
    // The hang watch's times cut down for the tests.
    ShellController controller{*shell.bus, settings, view, folder.Path(), {200ms, 1500ms}};
    // Held by pointer because Register hands out references and the window handlers keep raw
    // pointers; these must survive the vector growing. The order is that of registration.
    std::vector<std::unique_ptr<Host>> hosts;
    std::vector<std::string> closed;  // hosts in the order WM_CLOSE reached them

    std::string WriteIni() {
        WriteFile(folder / "x.ini", "[General]\r\nHomeSite=http://home.test/\r\n");
        return folder / "x.ini";
    }

    // Creates the host's window as a child of the controller's container and registers it as a
    // tab. The registration is sent, not posted, so its effects are already in the log on return:
    // the first host leaves "sync a", "show a".
    Host& Register(const std::string& name) {
        auto h = std::make_unique<Host>();
        Host* raw = h.get();
        raw->window = shell.bus->CreateWindow(
            [this, raw, name](const BusMessage& m) -> std::int64_t {
                if (m.msg == WM_CLOSE) closed.push_back(name);
                if (m.msg == WM_HOST_DUPLICATE) ++raw->duplicates;
                if (m.msg == WM_HOST_COMMAND) raw->commands.emplace_back(m.wParam, m.lParam);
                return 0;
            },
            controller.ContainerHandle());
        // The name has to be known before the registration below, whose log lines already use it.
        view.names[TabKeyOf(raw->window)] = name;
        shell.bus->SetWindowText(raw->window, "game");
        shell.bus->Send(shell.bus->ShellWindow(), WM_HOST_REGISTER, 0, raw->window.id);
        hosts.push_back(std::move(h));
        return *raw;
    }

    // Swapping leaves the view's log empty, so the next comparison covers only what happened since
    // this call.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> l;
        l.swap(view.log);
        return l;
    }
};

using Log = std::vector<std::string>;

}  // namespace xyf::test
