#include "shell/tabs/ShellProtocol.h"

#include "protocol/Messages.h"
#include "protocol/SiteOrigin.h"

#include <algorithm>

namespace xyf {

ShellProtocol::ShellProtocol(Bus& bus, WindowHandle mainWindow, WindowHandle statusBar, Lookup lookup)
    : bus_(bus), mainWindow_(mainWindow), statusBar_(statusBar), lookup_(std::move(lookup)) {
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
    case WM_HOST_SHELL_KEY:
        HandedOverKey(m);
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
    LaunchText launch = SplitLaunchText(bus_.GetWindowText(host, kLaunchTextMaxChars));
    // The host may have gone while it was asked.
    if (!bus_.IsWindow(host)) return 0;
    auto restarted = std::find_if(tabs_.begin(), tabs_.end(), [&](const ShellTab& t) {
        return t.restarting && t.location == launch.location && t.user == launch.user;
    });
    if (restarted != tabs_.end()) {
        // The same place and caption; the rest is the new host's.
        const WindowHandle previous = restarted->host;
        ShellTab tab;
        tab.host = host;
        tab.connection = m.connection;
        tab.title = restarted->title;
        tab.location = launch.location;
        tab.user = launch.user;
        *restarted = tab;
        active_ = static_cast<int>(restarted - tabs_.begin());
        if (onHostReplaced) onHostReplaced(previous, host);
    } else {
        ShellTab tab;
        tab.host = host;
        tab.connection = m.connection;
        tab.location = launch.location;
        tab.user = launch.user;
        tabs_.push_back(tab);
        active_ = static_cast<int>(tabs_.size()) - 1;
    }
    if (onTabsChanged) onTabsChanged();

    RegistrationLookup found = lookup_ ? lookup_(launch.location, launch.user) : RegistrationLookup{};
    bus_.SetWindowText(host, BuildRegistrationReply(launch.location, launch.user, found));
    return 0;
}

void ShellProtocol::ConnectionGone(std::uint32_t connection) {
    if (connection == 0) return;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        ShellTab& t = tabs_[i];
        if (t.connection != connection || t.ended) continue;
        t.ended = true;
        t.restarting = false;
        t.progress = 0;
        t.canGoBack = t.canGoForward = false;
        if (onHostEnded) onHostEnded(static_cast<int>(i));
    }
}

bool ShellProtocol::MarkRestarting(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size()) || !tabs_[index].ended) return false;
    tabs_[index].restarting = true;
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

void ShellProtocol::SetActive(int index) {
    if (index >= -1 && index < static_cast<int>(tabs_.size())) active_ = index;
}

std::int64_t ShellProtocol::SendCommand(int index, std::int64_t code, std::uint64_t wParam) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return 0;
    return bus_.Send(tabs_[index].host, WM_HOST_COMMAND, wParam, code);
}

bool ShellProtocol::PostCommand(int index, std::int64_t code, std::uint64_t wParam) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    return bus_.Post(tabs_[index].host, WM_HOST_COMMAND, wParam, code);
}

std::int64_t ShellProtocol::Duplicate(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return 0;
    return bus_.Send(tabs_[index].host, WM_HOST_DUPLICATE, 0, 0);
}

void ShellProtocol::CloseTab(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    WindowHandle host = tabs_[index].host;
    tabs_.erase(tabs_.begin() + index);
    if (active_ >= static_cast<int>(tabs_.size())) active_ = static_cast<int>(tabs_.size()) - 1;
    bus_.Send(host, WM_CLOSE, 0, 0);
    if (onTabsChanged) onTabsChanged();
}

void ShellProtocol::CloseAllTabs(std::chrono::milliseconds deadline) {
    std::vector<ShellTab> tabs;
    tabs.swap(tabs_);
    active_ = -1;
    for (const ShellTab& t : tabs) bus_.Send(t.host, WM_CLOSE, 0, 0, {}, deadline);
}

void ShellProtocol::RefreshTitles() {
    // Hosts answer from inside this loop; work on handles, then store by handle.
    std::vector<WindowHandle> hosts;
    for (const ShellTab& t : tabs_)
        if (!t.ended) hosts.push_back(t.host);  // a dead tab keeps its caption
    for (WindowHandle h : hosts) {
        std::string title = bus_.GetWindowText(h, kTitleMaxChars);
        if (title.empty()) title = kBlankPageTitle;
        for (ShellTab& t : tabs_)
            if (t.host == h) t.title = title;
    }
    if (onTabsChanged) onTabsChanged();
}

}  // namespace xyf
