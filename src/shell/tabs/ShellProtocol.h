#pragma once
#include "platform/Bus.h"
#include "protocol/AccountSession.h"
#include "protocol/Payloads.h"
#include "protocol/ZoomLevels.h"
#include "shell/tabs/HangMonitor.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xyf {

inline constexpr const char* kOpeningTitle = "正在打开...";
inline constexpr const char* kBlankPageTitle = "空白页";
// How long a command the user gave waits for its host's answer; the shell goes on meanwhile.
inline constexpr std::chrono::milliseconds kCommandDeadline{3000};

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
    // As the host last answered, or as the shell's own refresh commands since left it.
    bool autoRefresh = false;
    // Its host stopped answering: the caption is marked and the tab's area says so.
    bool hung = false;
    // Its host process went away; the tab stays until closed or started again.
    bool ended = false;
    // Started again: the next host registering with the same location and user takes the tab.
    bool restarting = false;
    // A hung host was ended to start again: it does once it is gone.
    bool restartWhenEnded = false;
    // The page plays sound, as its host last reported.
    bool playingAudio = false;
    // Muted by the user; a host started again in place is muted too.
    bool muted = false;
    // The page's zoom in percent, as the shell last set it.
    int zoom = kDefaultZoomPercent;
};

// The answer to a command the user gave a tab's host; none when it did not come in time.
using CommandDone = std::function<void(std::optional<std::int64_t> result)>;

// The shell's side of the host protocol, without any widget: the main window's handler for
// the host messages, the tab list they build, and the messages the shell sends to its hosts.
// The shell never waits on a host while the user waits: what it shows of a host comes from
// what the host reports and from answers that arrive later.
class ShellProtocol {
public:
    // Finds the game and the saved account for a registration (catalogue and profile).
    using Lookup = std::function<RegistrationLookup(const std::string& location, const std::string& user)>;
    using Clock = HangMonitor::Clock;

    ShellProtocol(Bus& bus, WindowHandle mainWindow, WindowHandle statusBar, Lookup lookup,
                  HangMonitor::Timing hangTiming = {});

    // The main window's handler; installed by the constructor.
    std::int64_t HandleMessage(const BusMessage& m);

    const std::vector<ShellTab>& Tabs() const { return tabs_; }
    int ActiveIndex() const { return active_; }
    void SetActive(int index);

    // Shell to host. A command that is sent gets its answer through `done`, within
    // kCommandDeadline; false (and no answer) for an index that names no tab.
    bool SendCommand(int index, std::int64_t code, std::uint64_t wParam, CommandDone done);
    bool PostCommand(int index, std::int64_t code, std::uint64_t wParam);
    bool Duplicate(int index, CommandDone done);
    // Mutes or unmutes the tab's page; the tab keeps the state for a host started again in
    // place. False for an index that names no tab.
    bool SetMuted(int index, bool muted);
    // Sets the page's zoom (percent, brought into range); kept as SetMuted keeps its state.
    bool SetZoom(int index, int percent);
    // The visible page as PNG at `path`; the host's answer (WM_HOST_SNAPSHOT) goes to `done`.
    bool Snapshot(int index, const std::string& path, CommandDone done);
    // Sends WM_CLOSE to the tab's host and removes the tab. A host that does not answer in
    // time is ended (onCloseUnanswered).
    void CloseTab(int index);
    // At the shell's end: WM_CLOSE to every tab's host, each within the deadline; a hung host,
    // and one that does not answer, is ended.
    void CloseAllTabs(std::chrono::milliseconds deadline);
    // Asks every tab's host for its title; the captions follow as the answers come.
    void RefreshTitles();
    // A host connection ended: its tabs are marked ended (onHostEnded for each).
    void ConnectionGone(std::uint32_t connection);
    // The tab's host is being started again (false for a tab that has not ended): its
    // registration takes this tab instead of adding one.
    bool MarkRestarting(int index);

    // The hang watch, called on a short period: asks the hosts that are due whether they
    // answer, and marks the ones that stopped (onHungChanged).
    void WatchHosts(Clock::time_point now);
    // "等待" on a hung tab: unmarked, and it has the whole time again to answer.
    void WaitForHost(int index, Clock::time_point now);
    // "重新开始" on a hung tab: its host process is ended, and the tab starts again once it is
    // gone (restartWhenEnded). False for an in-process tab or one that already ended.
    bool EndHungHost(int index);

    // Notifications to the windows.
    std::function<void()> onTabsChanged;
    std::function<void(int index, std::uint32_t msg)> onActiveStateChanged;
    std::function<void(const CapturedAccount& account, int index)> onCapturedAccount;
    // A tab's host asks whether its launch's password without a site may be filled on `origin`.
    std::function<bool(int index, const std::string& origin)> onFillSiteQuestion;
    // A tab's host asks for its account's session setup (the shell's setting and the account's).
    std::function<SessionSetup(int index)> onSessionSetup;
    std::function<void()> onRaise;
    // The active tab's host handed over a key it keeps from its page (SHELL_KEY_...).
    std::function<void(std::int64_t key)> onShellKey;
    // A spare tab host says it is warm (the keeper checks who it is).
    std::function<void(const BusMessage&)> onSpareHostReady;
    // A tab registered from this connection.
    std::function<void(std::uint32_t connection)> onTabRegistered;
    // A tab's host went away.
    std::function<void(int index)> onHostEnded;
    // A restarted host took the tab of `previous`; onTabsChanged follows.
    std::function<void(WindowHandle previous, WindowHandle host)> onHostReplaced;
    // A tab's host stopped answering or answers again (its `hung`).
    std::function<void(int index)> onHungChanged;
    // A closed tab's host did not answer WM_CLOSE in time and was ended.
    std::function<void()> onCloseUnanswered;
    // A tab's page started or stopped playing sound, or its mute changed.
    std::function<void(int index)> onAudioChanged;
    // The zoom a newly registered tab starts with (its game's kept level); 100 when unset.
    std::function<int(const ShellTab& tab)> initialZoom;

private:
    std::int64_t Register(const BusMessage& m);
    // The tab of a host that registered with this launch text; returns its registration reply.
    std::string AddRegisteredTab(WindowHandle host, std::uint32_t connection, std::string_view launchText);
    void StateMessage(const BusMessage& m);
    void CopyData(const BusMessage& m);
    std::int64_t FillSite(const BusMessage& m);
    std::int64_t SessionSetupOf(const BusMessage& m);
    void HandedOverKey(const BusMessage& m);
    void AudioState(const BusMessage& m);
    // A tab's host registered: it gets the tab's mute and zoom.
    void ApplyPageState(WindowHandle host);
    // Answers to a command the user gave, for `done`.
    SendDone AnswerTo(WindowHandle host, CommandDone done);
    int TabOf(const BusMessage& m, std::uint64_t windowId) const;
    int IndexOfHost(WindowHandle host) const;
    void ReadTitle(WindowHandle host);
    void Ping(WindowHandle host);
    // Any answer of a host: it is not hung.
    void HostAnswered(WindowHandle host);
    void ForgetHost(WindowHandle host);
    // SIGKILL to the process behind a connection that is still open; false when there is none.
    bool EndConnection(std::uint32_t connection);

    struct TitleRead {
        bool again = false;  // the title changed again while it was asked for
    };

    Bus& bus_;
    WindowHandle mainWindow_;
    WindowHandle statusBar_;
    Lookup lookup_;
    std::vector<ShellTab> tabs_;
    int active_ = -1;
    HangMonitor watch_;
    std::map<std::uint64_t, TitleRead> titleReads_;  // by host, while asked
    // Refresh commands sent so far per host, and the queries answered since the last one. The
    // host may answer a query before it runs a command posted just ahead of it, so only an
    // answer that came after another one since the command tells its state.
    struct RefreshState {
        std::uint64_t commands = 0;
        int answersSince = 0;
    };
    std::map<std::uint64_t, RefreshState> refresh_;
    // Answers that come after this object has gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace xyf
