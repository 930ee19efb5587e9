#include "shell/tabs/ShellProtocol.h"

#include "platform/Utf8.h"
#include "protocol/Messages.h"
#include "protocol/SiteOrigin.h"
#include "protocol/ZoomLevels.h"

#include <algorithm>
#include <csignal>
#include <set>

namespace xyf {

namespace {

// A question the hang watch asks gets this long before it is asked again.
constexpr std::chrono::milliseconds kPingDeadline{30000};
// A registering host's answers: as long as a send to it waits.
constexpr std::chrono::milliseconds kRegistrationDeadline{5000};
// A title read that never comes back is asked again after this.
constexpr std::chrono::milliseconds kTitleDeadline{30000};
// The host waits a few seconds for its page's picture, then writes it.
constexpr std::chrono::milliseconds kSnapshotDeadline{15000};

std::uint64_t KeyOf(WindowHandle host) { return (static_cast<std::uint64_t>(host.gen) << 32) | host.id; }

}  // namespace

ShellProtocol::ShellProtocol(Bus& bus, WindowHandle mainWindow, WindowHandle statusBar, Lookup lookup,
                             HangMonitor::Timing hangTiming)
    : bus_(bus), mainWindow_(mainWindow), statusBar_(statusBar), lookup_(std::move(lookup)), watch_(hangTiming) {
    bus_.SetHandler(mainWindow_, [this](const BusMessage& m) { return HandleMessage(m); });
}

std::int64_t ShellProtocol::HandleMessage(const BusMessage& m) {
    switch (m.msg) {
    case WM_SHELL_IDENTIFY:
        return SHELL_IDENTITY_REPLY;
    case WM_SHELL_RAISE:
        if (onRaise) onRaise();
        return 1;
    case WM_HOST_QUERY:
        if (m.lParam == HOST_QUERY_STATUS_BAR) return statusBar_.id;
        if (m.lParam == HOST_QUERY_ACTIVE_HOST) return active_ >= 0 ? tabs_[active_].host.id : 0;
        return 0;
    case WM_HOST_REGISTER:
        return Register(m);
    case WM_HOST_TITLES:
        RefreshTitles();
        return 0;
    case WM_HOST_FORWARD_STATE:
    case WM_HOST_BACK_STATE:
    case WM_HOST_PROGRESS:
        StateMessage(m);
        return 0;
    case WM_COPYDATA:
        CopyData(m);
        return 0;
    case WM_HOST_FILL_SITE:
        return FillSite(m);
    case WM_HOST_SESSION_SETUP:
        return SessionSetupOf(m);
    case WM_HOST_SHELL_KEY:
        HandedOverKey(m);
        return 0;
    case WM_HOST_AUDIO_STATE:
        AudioState(m);
        return 0;
    case WM_SPARE_HOST_READY:
        if (onSpareHostReady) onSpareHostReady(m);
        return 0;
    default:
        return 0;
    }
}

std::int64_t ShellProtocol::Register(const BusMessage& m) {
    // Only a window of the connection that sends this (of a peer that passed the bus's check
    // for the same executable) gets a tab.
    WindowHandle host = bus_.OwnedWindow(m.connection, static_cast<std::uint64_t>(m.lParam));
    if (!host) return 0;
    DeferredReply reply = bus_.DeferReply();
    if (!reply) {
        // A tab of this process answers at once.
        const std::string launch = bus_.GetWindowText(host, kLaunchTextMaxChars);
        if (!bus_.IsWindow(host)) return 0;
        bus_.SetWindowText(host, AddRegisteredTab(host, m.connection, launch));
        ApplyPageState(host);
        return 0;
    }
    // A host process waits inside this send, answering what the shell asks it meanwhile: the
    // shell asks from its main loop and answers once the reply text is in the host's window,
    // so many hosts starting at once never hold up the loop or nest into each other.
    const std::uint32_t connection = m.connection;
    bus_.SendAsync(host, WM_GETTEXT, kLaunchTextMaxChars + 1, 0, {}, kRegistrationDeadline,
                   [this, alive = std::weak_ptr<bool>(alive_), host, connection, reply](SendOutcome out) {
                       // The host may have gone while it was asked.
                       if (alive.expired() || !out.answered || !bus_.IsWindow(host)) return;
                       const std::string text = AddRegisteredTab(host, connection, Utf8Prefix(out.payload, kLaunchTextMaxChars));
                       bus_.SendAsync(host, WM_SETTEXT, 0, 0, text, kRegistrationDeadline,
                                      [this, alive, host, reply](SendOutcome) {
                                          reply(0);
                                          if (!alive.expired()) ApplyPageState(host);
                                      });
                   });
    return 0;
}

std::string ShellProtocol::AddRegisteredTab(WindowHandle host, std::uint32_t connection, std::string_view launchText) {
    LaunchText launch = SplitLaunchText(launchText);
    auto restarted = std::find_if(tabs_.begin(), tabs_.end(), [&](const ShellTab& t) {
        return t.restarting && t.location == launch.location && t.user == launch.user;
    });
    if (restarted != tabs_.end()) {
        // The same place and caption; the rest is the new host's.
        const WindowHandle previous = restarted->host;
        ForgetHost(previous);
        ShellTab tab;
        tab.host = host;
        tab.connection = connection;
        tab.title = restarted->title;
        tab.location = launch.location;
        tab.user = launch.user;
        tab.muted = restarted->muted;
        tab.zoom = restarted->zoom;
        *restarted = tab;
        active_ = static_cast<int>(restarted - tabs_.begin());
        if (onHostReplaced) onHostReplaced(previous, host);
    } else {
        ShellTab tab;
        tab.host = host;
        tab.connection = connection;
        tab.location = launch.location;
        tab.user = launch.user;
        if (initialZoom) tab.zoom = ClampZoom(initialZoom(tab));
        tabs_.push_back(tab);
        active_ = static_cast<int>(tabs_.size()) - 1;
    }
    if (onTabRegistered) onTabRegistered(connection);
    if (onTabsChanged) onTabsChanged();

    RegistrationLookup found = lookup_ ? lookup_(launch.location, launch.user) : RegistrationLookup{};
    return BuildRegistrationReply(launch.location, launch.user, found);
}

void ShellProtocol::ApplyPageState(WindowHandle host) {
    // Posted behind the reply: the host handles them once its registration has returned. The
    // list may have changed meanwhile.
    const int index = IndexOfHost(host);
    if (index < 0) return;
    const ShellTab& tab = tabs_[static_cast<std::size_t>(index)];
    if (tab.muted) bus_.Post(tab.host, WM_HOST_COMMAND, 1, HOST_CMD_MUTE);
    if (tab.zoom != kDefaultZoomPercent)
        bus_.Post(tab.host, WM_HOST_COMMAND, static_cast<std::uint64_t>(tab.zoom), HOST_CMD_ZOOM);
}

void ShellProtocol::ConnectionGone(std::uint32_t connection) {
    if (connection == 0) return;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        ShellTab& t = tabs_[i];
        if (t.connection != connection || t.ended) continue;
        ForgetHost(t.host);
        t.ended = true;
        t.hung = false;
        t.restarting = false;
        t.progress = 0;
        t.playingAudio = false;
        t.canGoBack = t.canGoForward = false;
        if (onHostEnded) onHostEnded(static_cast<int>(i));
    }
}

bool ShellProtocol::MarkRestarting(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size()) || !tabs_[index].ended) return false;
    tabs_[index].restarting = true;
    tabs_[index].restartWhenEnded = false;
    return true;
}

int ShellProtocol::IndexOfHost(WindowHandle host) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].host == host) return static_cast<int>(i);
    return -1;
}

void ShellProtocol::ForgetHost(WindowHandle host) {
    watch_.Forget(KeyOf(host));
    titleReads_.erase(KeyOf(host));
    refresh_.erase(KeyOf(host));
}

bool ShellProtocol::EndConnection(std::uint32_t connection) {
    if (connection == 0) return false;  // this process
    const pid_t pid = bus_.PeerPid(connection);
    // An open connection: its peer, checked at accept, is still there.
    return pid > 0 && ::kill(pid, SIGKILL) == 0;
}

void ShellProtocol::HostAnswered(WindowHandle host) {
    if (!watch_.Answered(KeyOf(host), Clock::now())) return;
    const int i = IndexOfHost(host);
    if (i < 0) return;
    tabs_[i].hung = false;
    if (onHungChanged) onHungChanged(i);
}

void ShellProtocol::WatchHosts(Clock::time_point now) {
    for (const ShellTab& t : tabs_)
        if (t.connection != 0 && !t.ended) watch_.Watch(KeyOf(t.host), now);  // an in-process tab is the shell
    const HangMonitor::Look look = watch_.LookAt(now);
    for (std::uint64_t key : look.ask)
        for (const ShellTab& t : tabs_)
            if (KeyOf(t.host) == key) Ping(t.host);
    for (std::uint64_t key : look.nowHung)
        for (std::size_t i = 0; i < tabs_.size(); ++i)
            if (KeyOf(tabs_[i].host) == key && !tabs_[i].hung) {
                tabs_[i].hung = true;
                if (onHungChanged) onHungChanged(static_cast<int>(i));
            }
}

void ShellProtocol::Ping(WindowHandle host) {
    // The auto-refresh query asks whether the host answers, and its answer keeps the menus' state.
    const std::uint64_t sent = refresh_[KeyOf(host)].commands;
    bus_.SendAsync(host, WM_HOST_COMMAND, REFRESH_QUERY, HOST_CMD_REFRESH, {}, kPingDeadline,
                   [this, alive = std::weak_ptr<bool>(alive_), host, sent](SendOutcome out) {
                       if (alive.expired()) return;
                       if (!out.answered) {
                           watch_.Unanswered(KeyOf(host));
                           return;
                       }
                       const int i = IndexOfHost(host);
                       auto state = refresh_.find(KeyOf(host));
                       if (i >= 0 && state != refresh_.end() && state->second.commands == sent &&
                           ++state->second.answersSince >= 2)
                           tabs_[i].autoRefresh = out.result != 0;
                       HostAnswered(host);
                   });
}

void ShellProtocol::WaitForHost(int index, Clock::time_point now) {
    if (index < 0 || index >= static_cast<int>(tabs_.size()) || !tabs_[index].hung) return;
    watch_.Wait(KeyOf(tabs_[index].host), now);
    tabs_[index].hung = false;
    if (onHungChanged) onHungChanged(index);
}

bool ShellProtocol::EndHungHost(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    ShellTab& t = tabs_[index];
    if (t.connection == 0 || t.ended) return false;
    t.restartWhenEnded = true;
    // Its connection closing reports the end, as for a host that died.
    EndConnection(t.connection);
    return true;
}

int ShellProtocol::TabOf(const BusMessage& m, std::uint64_t windowId) const {
    WindowHandle host = bus_.OwnedWindow(m.connection, windowId);
    if (!host) return -1;
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].host == host) return static_cast<int>(i);
    return -1;
}

void ShellProtocol::StateMessage(const BusMessage& m) {
    int i = TabOf(m, m.wParam);
    if (i < 0) return;
    ShellTab& t = tabs_[i];
    if (m.msg == WM_HOST_FORWARD_STATE) t.canGoForward = m.lParam != 0;
    if (m.msg == WM_HOST_BACK_STATE) t.canGoBack = m.lParam != 0;
    if (m.msg == WM_HOST_PROGRESS) t.progress = static_cast<int>(m.lParam);
    if (i == active_ && onActiveStateChanged) onActiveStateChanged(i, m.msg);
}

void ShellProtocol::HandedOverKey(const BusMessage& m) {
    // Only the shown tab's page can have had the keyboard.
    const int i = TabOf(m, m.wParam);
    if (i >= 0 && i == active_ && onShellKey) onShellKey(m.lParam);
}

void ShellProtocol::AudioState(const BusMessage& m) {
    const int i = TabOf(m, m.wParam);
    if (i < 0) return;
    ShellTab& t = tabs_[i];
    t.playingAudio = (m.lParam & AUDIO_PLAYING) != 0;
    t.muted = (m.lParam & AUDIO_MUTED) != 0;
    if (onAudioChanged) onAudioChanged(i);
}

void ShellProtocol::CopyData(const BusMessage& m) {
    int i = TabOf(m, m.wParam);
    if (i < 0) return;
    auto record = ReadCapturedAccountRecord(CopyDataText(m.payload));
    if (record && onCapturedAccount) onCapturedAccount(*record, i);
}

std::int64_t ShellProtocol::FillSite(const BusMessage& m) {
    const int i = TabOf(m, m.wParam);
    if (i < 0 || !IsSiteOrigin(m.payload) || !onFillSiteQuestion) return 0;
    return onFillSiteQuestion(i, m.payload) ? 1 : 0;
}

std::int64_t ShellProtocol::SessionSetupOf(const BusMessage& m) {
    const int i = TabOf(m, m.wParam);
    if (i < 0 || !onSessionSetup) return 0;
    bus_.SetWindowText(tabs_[i].host, BuildSessionSetup(onSessionSetup(i)));
    return 1;
}

void ShellProtocol::SetActive(int index) {
    if (index >= -1 && index < static_cast<int>(tabs_.size())) active_ = index;
}

bool ShellProtocol::SendCommand(int index, std::int64_t code, std::uint64_t wParam, CommandDone done) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    const WindowHandle host = tabs_[index].host;
    bus_.SendAsync(host, WM_HOST_COMMAND, wParam, code, {}, kCommandDeadline,
                   [this, alive = std::weak_ptr<bool>(alive_), host, done = std::move(done)](SendOutcome out) {
                       if (alive.expired()) return;
                       if (out.answered) HostAnswered(host);
                       if (done) done(out.answered ? std::optional<std::int64_t>(out.result) : std::nullopt);
                   });
    return true;
}

bool ShellProtocol::PostCommand(int index, std::int64_t code, std::uint64_t wParam) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    ShellTab& t = tabs_[index];
    if (code == HOST_CMD_REFRESH && wParam != REFRESH_QUERY && wParam != REFRESH_NOW) {
        // What the host does with it (a toggle, or an interval that switches it on), seen ahead.
        t.autoRefresh = wParam == REFRESH_TOGGLE ? !t.autoRefresh : true;
        RefreshState& state = refresh_[KeyOf(t.host)];
        ++state.commands;
        state.answersSince = 0;
    }
    return bus_.Post(t.host, WM_HOST_COMMAND, wParam, code);
}

SendDone ShellProtocol::AnswerTo(WindowHandle host, CommandDone done) {
    return [this, alive = std::weak_ptr<bool>(alive_), host, done = std::move(done)](SendOutcome out) {
        if (alive.expired()) return;
        if (out.answered) HostAnswered(host);
        if (done) done(out.answered ? std::optional<std::int64_t>(out.result) : std::nullopt);
    };
}

bool ShellProtocol::Duplicate(int index, CommandDone done) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    const WindowHandle host = tabs_[index].host;
    bus_.SendAsync(host, WM_HOST_DUPLICATE, 0, 0, {}, kCommandDeadline, AnswerTo(host, std::move(done)));
    return true;
}

bool ShellProtocol::SetMuted(int index, bool muted) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    ShellTab& t = tabs_[index];
    // Seen ahead; the host's report follows. A tab whose game ended keeps it for the next host.
    t.muted = muted;
    if (!t.ended) bus_.Post(t.host, WM_HOST_COMMAND, muted ? 1 : 0, HOST_CMD_MUTE);
    return true;
}

bool ShellProtocol::SetZoom(int index, int percent) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    ShellTab& t = tabs_[index];
    t.zoom = ClampZoom(percent);
    if (!t.ended) bus_.Post(t.host, WM_HOST_COMMAND, static_cast<std::uint64_t>(t.zoom), HOST_CMD_ZOOM);
    return true;
}

bool ShellProtocol::Snapshot(int index, const std::string& path, CommandDone done) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    const WindowHandle host = tabs_[index].host;
    bus_.SendAsync(host, WM_HOST_SNAPSHOT, 0, 0, path, kSnapshotDeadline, AnswerTo(host, std::move(done)));
    return true;
}

void ShellProtocol::CloseTab(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    const WindowHandle host = tabs_[index].host;
    const std::uint32_t connection = tabs_[index].connection;
    const bool hung = tabs_[index].hung;
    ForgetHost(host);
    tabs_.erase(tabs_.begin() + index);
    if (active_ >= static_cast<int>(tabs_.size())) active_ = static_cast<int>(tabs_.size()) - 1;
    // A host already seen hung gets no time; either way the outcome comes from the main loop,
    // after the tab flow has finished closing.
    const std::chrono::milliseconds deadline = hung ? std::chrono::milliseconds(0) : kCommandDeadline;
    bus_.SendAsync(host, WM_CLOSE, 0, 0, {}, deadline,
                   [this, alive = std::weak_ptr<bool>(alive_), connection](SendOutcome out) {
                       // Unanswered with its connection still open: it hangs.
                       if (alive.expired() || out.answered || !EndConnection(connection)) return;
                       if (onCloseUnanswered) onCloseUnanswered();
                   });
    if (onTabsChanged) onTabsChanged();
}

void ShellProtocol::CloseAllTabs(std::chrono::milliseconds deadline) {
    std::vector<ShellTab> tabs;
    tabs.swap(tabs_);
    active_ = -1;
    std::set<std::uint32_t> unanswered;
    for (const ShellTab& t : tabs) {
        ForgetHost(t.host);
        if (t.hung || !bus_.TrySend(t.host, WM_CLOSE, 0, 0, deadline)) unanswered.insert(t.connection);
    }
    // A hung host would outlive the shell: it is ended.
    for (std::uint32_t connection : unanswered) EndConnection(connection);
}

void ShellProtocol::RefreshTitles() {
    for (const ShellTab& t : tabs_)
        if (!t.ended) ReadTitle(t.host);  // a dead tab keeps its caption
}

void ShellProtocol::ReadTitle(WindowHandle host) {
    // One question at a time per host; a change meanwhile asks once more after the answer.
    auto [read, first] = titleReads_.try_emplace(KeyOf(host));
    if (!first) {
        read->second.again = true;
        return;
    }
    bus_.SendAsync(host, WM_GETTEXT, kTitleMaxChars + 1, 0, {}, kTitleDeadline,
                   [this, alive = std::weak_ptr<bool>(alive_), host](SendOutcome out) {
                       if (alive.expired()) return;
                       auto read = titleReads_.find(KeyOf(host));
                       const bool again = read != titleReads_.end() && read->second.again;
                       if (read != titleReads_.end()) titleReads_.erase(read);
                       const int i = IndexOfHost(host);
                       if (i < 0 || tabs_[i].ended) return;
                       // A window that is gone reads as empty; one that did not answer keeps its caption.
                       if (out.answered || !bus_.IsWindow(host)) {
                           std::string title(Utf8Prefix(out.payload, kTitleMaxChars));
                           if (title.empty()) title = kBlankPageTitle;
                           // Every host is asked on any host's title change: only a changed
                           // caption lays out and repaints the tab bar.
                           const bool changed = tabs_[i].title != title;
                           tabs_[i].title = std::move(title);
                           if (out.answered) HostAnswered(host);
                           if (changed && onTabsChanged) onTabsChanged();
                       }
                       if (again) ReadTitle(host);
                   });
}

}  // namespace xyf
