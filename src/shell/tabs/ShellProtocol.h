#pragma once
#include "platform/Bus.h"
#include "protocol/Payloads.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace xyf {

inline constexpr const char* kOpeningTitle = "正在打开...";
inline constexpr const char* kBlankPageTitle = "空白页";

// The shell's record of one tab, keyed by its host control's window.
struct ShellTab {
    WindowHandle host;
    std::uint32_t connection = 0;  // the bus connection that owns the window; 0 = in-process
    std::string title = kOpeningTitle;
    std::string location;
    std::string user;
    bool canGoBack = false;
    bool canGoForward = false;
    int progress = 0;
    // Its host process went away; the tab stays until closed or started again.
    bool ended = false;
    // Started again: the next host registering with the same location and user takes the tab.
    bool restarting = false;
};

// The shell's side of the host protocol, without any widget: the main window's handler for
// the host messages, the tab list they build, and the messages the shell sends to its hosts.
class ShellProtocol {
public:
    // Finds the game and the saved account for a registration (catalogue and profile).
    using Lookup = std::function<RegistrationLookup(const std::string& location, const std::string& user)>;

    ShellProtocol(Bus& bus, WindowHandle mainWindow, WindowHandle statusBar, Lookup lookup);

    // The main window's handler; installed by the constructor.
    std::int64_t HandleMessage(const BusMessage& m);

    const std::vector<ShellTab>& Tabs() const { return tabs_; }
    int ActiveIndex() const { return active_; }
    void SetActive(int index);

    // Shell to host.
    std::int64_t SendCommand(int index, std::int64_t code, std::uint64_t wParam);
    bool PostCommand(int index, std::int64_t code, std::uint64_t wParam);
    std::int64_t Duplicate(int index);
    // Sends WM_CLOSE to the tab's host and removes the tab.
    void CloseTab(int index);
    // At the shell's end: WM_CLOSE to every tab's host, each within the deadline.
    void CloseAllTabs(std::chrono::milliseconds deadline);
    // Reads every tab's title from its host window.
    void RefreshTitles();
    // A host connection ended: its tabs are marked ended (onHostEnded for each).
    void ConnectionGone(std::uint32_t connection);
    // The tab's host is being started again (false for a tab that has not ended): its
    // registration takes this tab instead of adding one.
    bool MarkRestarting(int index);

    // Notifications to the windows.
    std::function<void()> onTabsChanged;
    std::function<void(int index, std::uint32_t msg)> onActiveStateChanged;
    std::function<void(const CapturedAccount& account, int index)> onCapturedAccount;
    // A tab's host asks whether its launch's password without a site may be filled on `origin`.
    std::function<bool(int index, const std::string& origin)> onFillSiteQuestion;
    std::function<void()> onRaise;
    // The active tab's host handed over a key it keeps from its page (SHELL_KEY_...).
    std::function<void(std::int64_t key)> onShellKey;
    // A tab's host went away.
    std::function<void(int index)> onHostEnded;
    // A restarted host took the tab of `previous`; onTabsChanged follows.
    std::function<void(WindowHandle previous, WindowHandle host)> onHostReplaced;

private:
    std::int64_t Register(const BusMessage& m);
    void StateMessage(const BusMessage& m);
    void CopyData(const BusMessage& m);
    std::int64_t FillSite(const BusMessage& m);
    void HandedOverKey(const BusMessage& m);
    int TabOf(const BusMessage& m, std::uint64_t windowId) const;

    Bus& bus_;
    WindowHandle mainWindow_;
    WindowHandle statusBar_;
    Lookup lookup_;
    std::vector<ShellTab> tabs_;
    int active_ = -1;
};

}  // namespace xyf
