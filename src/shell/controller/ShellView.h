#pragma once
#include "settings/Settings.h"
#include "shell/window/CloseFlow.h"
#include "shell/bars/FullScreenState.h"
#include "shell/options/OptionsPages.h"
#include "shell/accounts/SaveAccountFlow.h"
#include "shell/tabs/ShellProtocol.h"
#include "shell/tabs/TabFlow.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace xyf {

// What the shell's controller asks of the main window: its widgets, its dialogs and its one
// message box. The window implements it; tests implement it with fakes.
class ShellView : public FullScreenWindow, public SaveAccountUi {
public:
    // Panel2 holds a socket for every tab in the list and none for a tab that is gone.
    virtual void SyncHosts(const std::vector<ShellTab>& tabs) = 0;
    // The tab's host window shown on top of Panel2, or hidden.
    virtual void ShowHost(TabKey host) = 0;
    virtual void HideHost(TabKey host) = 0;
    // In place of a tab's host window that went away: that the game ended, and a way to start
    // it again (hidden again by HideHost of the same tab or by showing another).
    virtual void ShowEnded(TabKey host) = 0;
    // In place of a tab's host window that stopped answering: "游戏未响应" with "等待" and
    // "重新开始" (hidden again as the ended page is).
    virtual void ShowHung(TabKey host) = 0;
    // Starts a tab host process with this argument vector; false when it could not start.
    virtual bool StartTabHost(const std::vector<std::string>& argv) = 0;
    // An in-process tab on `address`; its registration makes it the active tab.
    virtual void OpenTab(const std::string& address) = 0;

    // TabPasswordDialog; the typed text on OK, none on Cancel.
    virtual std::optional<std::string> AskPassword() = 0;
    // RefreshIntervalDialog pre-filled with `proposed`; the typed text on OK.
    virtual std::optional<std::string> AskRefreshInterval(const std::string& proposed) = 0;

    // The active tab's Back/Forward states onto the toolbar; the status bar shows it anew.
    virtual void ShowNavigation(bool canGoBack, bool canGoForward) = 0;
    virtual void RepaintTabBar() = 0;
    virtual void RepaintStatusBar() = 0;
    // Another start of the program asked for the shell.
    virtual void Raise() = 0;
    // Runs `step` from the main loop once what runs now has returned.
    virtual void RunSoon(std::function<void()> step) = 0;
    // Runs `step` from the main loop after `delay`.
    virtual void RunLater(std::chrono::milliseconds delay, std::function<void()> step) = 0;

    virtual void HideToTray() = 0;
    virtual ClosePromptAnswer ShowClosePrompt(long checkedAction) = 0;
    // The save dialog for an account file; none when it was cancelled.
    virtual std::optional<std::string> ChooseAccountFileToSave() = 0;
    // The open dialog for an account file; none when it was cancelled.
    virtual std::optional<std::string> ChooseAccountFileToOpen() = 0;
    virtual WindowPlacement CurrentPlacement() const = 0;
    virtual bool IsMinimized() const = 0;

    // "登录帐号": the login dialog, then the chosen profile's lists in the side bar.
    virtual void SwitchProfile() = 0;
    // "检查新版本": a check on demand (during a download: its window to the front).
    virtual void CheckForUpdate() = 0;
    virtual bool UpdateIdle() const = 0;
    // "显示/隐藏" of the tray menu.
    virtual void ToggleShown() = 0;
    // The about dialog, modal.
    virtual void ShowAbout() = 0;
    // The options dialog, modal, on `startPage`; on OK the pages it filled, none otherwise.
    virtual std::optional<FilledOptions> ShowOptions(OptionsPage startPage, const AutostartEntry& autostart) = 0;
    // "退出": the shell ends without a close request.
    virtual void Exit() = 0;
    // The first step of the shell's end.
    virtual void RemoveTrayIcon() = 0;
};

}  // namespace xyf
