#pragma once
#include "catalogue/Catalogue.h"
#include "catalogue/GameTree.h"
#include "catalogue/GameTreeListsView.h"
#include "platform/Bus.h"
#include "profiles/GameLists.h"
#include "profiles/AccountSessionData.h"
#include "profiles/ProfileStore.h"
#include "protocol/AccountSession.h"
#include "settings/Settings.h"
#include "shell/window/CloseFlow.h"
#include "shell/bars/FullScreenState.h"
#include "shell/options/OptionsPages.h"
#include "shell/login/ProfileLogin.h"
#include "shell/tabs/ProtocolTabs.h"
#include "shell/accounts/SaveAccountFlow.h"
#include "shell/accounts/SavePromptQueue.h"
#include "shell/controller/ShellCommand.h"
#include "shell/tabs/ShellProtocol.h"
#include "shell/tabs/SpareHostKeeper.h"
#include "shell/controller/ShellView.h"
#include "shell/controller/TabComforts.h"
#include "shell/tabs/TabFlow.h"
#include "shell/bars/ToolbarLayout.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace xyf {

// A host that does not answer WM_CLOSE at the end does not hold the shell up longer than this.
inline constexpr std::chrono::milliseconds kCloseTabDeadline{1000};

inline constexpr const char* kRestartFailedText = "无法重新开始游戏。";
// A command to a tab whose host does not answer.
inline constexpr const char* kHostNotAnsweringText = "游戏未响应，请稍后再试。";
// A closed tab whose host did not answer was ended.
inline constexpr const char* kHungHostEndedText = "游戏未响应，已将其结束。";

// The main window's logic without its widgets: the shell's windows on the bus and its side of
// the host protocol, the tab flow over the protocol's tab list, full screen, the close request
// and the destruction steps, the registration lookup, and the profile and catalogue they read.
// It drives the window through ShellView.
class ShellController : private ProtocolTabWindow, private CloseRequestWindow, private DestroySteps {
public:
    // Works on the profiles and the catalogue of `programFolder`; nothing is loaded before the
    // first show (LogInAtStart, then LoadSideBar).
    ShellController(Bus& bus, Settings& settings, ShellView& view, const std::string& programFolder,
                    HangTiming hangTiming = {});
    ~ShellController() override;
    ShellController(const ShellController&) = delete;
    ShellController& operator=(const ShellController&) = delete;

    // The window tab hosts are started with (their container).
    WindowHandle ContainerHandle() const { return panel2Handle_; }
    ShellProtocol& Protocol() { return shell_; }
    // The warm spare tab host: a launch tries it first; it is started again when the shell is
    // idle, and checked against the memory left now and then.
    SpareHostKeeper& Spare() { return *spare_; }
    void ReplenishSpareHost();
    void CheckSpareHost();
    const ShellProtocol& Protocol() const { return shell_; }
    TabFlow& Flow() { return flow_; }
    const TabFlow& Flow() const { return flow_; }
    ProfileStore& Profile() { return profile_; }
    // What the side bar shows and works on.
    Catalogue& TheCatalogue() { return catalogue_; }
    GameLists& Lists() { return lists_; }
    GameTree& Tree() { return gameTree_; }
    GameTreeListsView& TreeView() { return tree_; }
    Settings& TheSettings() { return settings_; }
    // The tab's speaker mark or "静音": mutes or unmutes its page.
    void ToggleMute(int index);
    // Mute, zoom and the picture of a tab's page.
    TabComforts& Comforts() { return comforts_; }
    const TabComforts& Comforts() const { return comforts_; }

    // The text hosts set on the status bar's window.
    const std::string& StatusText() const { return statusText_; }
    // A text of the shell's own in the status bar for `time`; then what was there comes back,
    // unless a host wrote meanwhile.
    void ShowStatusNote(const std::string& text, std::chrono::milliseconds time);
    // The active tab's progress; 0 without an active tab.
    int ActiveProgress() const;

    void ToggleFullScreen();
    bool IsFullScreen() const { return fullScreen_.On(); }
    // "检查新版本" is offered while no check or download runs.
    bool UpdateIdle() const { return view_.UpdateIdle(); }
    // F11 and Esc; true when the key was used.
    bool HandleKey(ShellKey key);
    // Whether keys typed while this tab's host has the keyboard are its page's alone: a tab host
    // in another process sees its own keys, the shell does not take them on the way.
    bool KeysBelongToPage(TabKey host) const;

    // Whether the window takes its own keys now (no dialog waits over it); always when unset.
    std::function<bool()> windowTakesKeys;

    // A released toolbar button (not the overflow button, which the toolbar handles itself).
    void RunToolCommand(const ToolCommand& command);
    // "保存当前帐号".
    void SaveCurrentAccount();
    // The options dialog on `startPage`; closed with OK, the pages it filled are applied. A
    // failed write is shown and ends the applying there.
    void OpenOptions(OptionsPage startPage);
    // Start with the session: the entry the general page shows and changes.
    AutostartEntry& Autostart() { return autostart_; }
    // A menu item's command, and the state its check mark shows (asking the tab's host for
    // its auto-refresh).
    void Run(ShellCommand command);
    bool Checked(ShellCommand command);

    // The login dialog: shown modally over the attempts of `login`, with `name` in the name box
    // and the focus in the password box when it is not empty; true when it closed with OK.
    using LoginPrompt = std::function<bool(ProfileLogin& login, const std::string& name)>;
    // First show, step one: the dialog when General/login names a profile whose file exists.
    // The chosen profile becomes the shell's; without one no profile is chosen.
    void LogInAtStart(const LoginPrompt& dialog);
    // First show, the side bar's creation: the default profile when no profile is chosen, the
    // catalogue, and the game tree over both.
    void LoadSideBar();
    // "登录帐号": the dialog; the chosen profile, or the default one when none was chosen,
    // becomes the shell's and the side bar's two lists are bound to it. Open tabs stay as they are.
    void SwitchProfile(const LoginPrompt& dialog);

    // What failed while the program started (the profile and the catalogue from here, the
    // skin from the program), shown one message box each once the window is on screen.
    const std::vector<std::string>& StartupProblems() const { return startupProblems_; }
    void ReportStartupProblem(std::string text);
    void ShowStartupProblems();

    // A tab whose host process went away starts again in place: a new host with the same
    // arguments, which takes the tab when it registers. False when the tab has not ended, is
    // already starting, or the program could not be started (shown).
    bool RestartTab(int index);
    bool ActiveTabEnded() const;
    // The hang watch's look, on a short period of the main loop.
    void WatchHosts();
    // The hang notice's "等待" and "重新开始", on the active tab.
    void WaitForActiveTab();
    void RestartHungTab();

    // games.xml was replaced: the tree lets go of every row of the old catalogue, which is read
    // again, and is built anew (its view is told). Throws Error when the file cannot be read.
    void ReloadCatalogue();
    // The last destruction step: the downloaded update package is applied.
    std::function<void()> startPendingInstaller;

    // The close request: true when the window may close (a failure is shown and keeps it open).
    bool CloseRequested();
    // The destruction steps, once; false when the shell had already ended.
    bool End();

private:
    RegistrationLookup Lookup(const std::string& location, const std::string& user);
    void TabsChanged();
    void HostEnded(int index);
    void HungChanged(int index);
    bool TabHung(int index) const;
    // A command that needs the tab's host: false, and the user told, while it hangs.
    bool HostAnswers(int index);
    void DuplicateTab(int index);
    void CapturedAccount(const xyf::CapturedAccount& account);
    // A tab's host found a login form of `origin` for a password saved without a site.
    bool FillSiteQuestion(int index, const std::string& origin);
    // What a tab's host uses for its account: the relogin setting, the proxy and user agent.
    SessionSetup SessionSetupOf(int index);
    void ShowError(const std::string& text);
    // The dialog's choice becomes the shell's profile, or none is chosen; what did not stop the
    // login, for the user.
    std::vector<std::string> RunLoginDialog(const LoginPrompt& dialog, const std::string& name);
    void LoadDefaultProfileWhenNone(std::vector<std::string>& problems);
    // The tab bar's leave-full-screen button follows the mode.
    void ShowFullScreenButton();

    // TabWindow (the list, the active index and the refresh commands come from the protocol)
    void SetActiveIndex(int index) override;
    std::optional<std::string> AskPassword() override { return view_.AskPassword(); }
    std::optional<std::string> AskRefreshInterval(const std::string& proposed) override {
        return view_.AskRefreshInterval(proposed);
    }
    void ShowTabState(int index) override;
    // GTK draws once after the flow's changes, so nothing needs holding.
    void FreezeDrawing(bool) override {}
    void HideHost(int index) override;
    void PlaceHost(int index, bool show) override;
    void OpenHomeTab() override;
    void RepaintTabBar() override { view_.RepaintTabBar(); }
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override {
        return view_.ShowMessageBox(text, caption, buttons);
    }

    // CloseRequestWindow
    void HideToTray() override { view_.HideToTray(); }
    ClosePromptAnswer ShowClosePrompt(long checkedAction) override { return view_.ShowClosePrompt(checkedAction); }
    void ClearAccounts() override;
    void ExportAccounts() override;
    // "导入游戏帐号".
    void ImportAccounts();

    // DestroySteps
    void RemoveTrayIcon() override { view_.RemoveTrayIcon(); }
    void CloseAllTabs() override;
    WindowPlacement CurrentPlacement() const override { return view_.CurrentPlacement(); }
    bool IsMinimized() const override { return view_.IsMinimized(); }
    void StartPendingInstaller() override {
        if (startPendingInstaller) startPendingInstaller();
    }

    Bus& bus_;
    Settings& settings_;
    ShellView& view_;
    std::string programFolder_;
    WindowHandle mainHandle_, panelHandle_, panel2Handle_, statusHandle_;
    std::string statusText_;
    ShellProtocol shell_;
    TabFlow flow_;
    FullScreenState fullScreen_;

    ProfileStore profile_;
    Catalogue catalogue_;
    GameTree gameTree_;
    GameTreeListsView tree_;
    GameLists lists_;
    ProfileAccountStore accounts_;
    SavePromptQueue savePrompts_;

    // Host windows the view holds a socket for, as of the last change of the tab list.
    std::set<TabKey> placedHosts_;
    std::size_t knownTabs_ = 0;
    int lastActive_ = -1;
    bool ended_ = false;
    bool hostReplaced_ = false;
    std::vector<std::string> startupProblems_;
    AutostartEntry autostart_ = AutostartEntry::ForThisProgram();
    TabComforts comforts_;
    // The status bar's text before the shell's note, and which note shows now.
    std::string textBeforeNote_;
    unsigned note_ = 0;
    bool noteShown_ = false;
    // Timers that come after the controller has gone do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<SpareHostKeeper> spare_;
};

}  // namespace xyf
