/*
 * Takes one pre-started host through Absent, Starting and Ready. Replenish spawns it and notes its
 * pid, Ready accepts the message only from that pid, and Adopt posts a launch to it and goes
 * straight back to Absent. The handed launch is kept apart from this state until Registered clears
 * it or ConnectionGone starts it again, so the next spare can start meanwhile.
 */
#include "shell/tabs/SpareHostKeeper.h"

#include "protocol/Messages.h"
#include "protocol/Payloads.h"

#include <algorithm>

#include <charconv>

namespace xyf {
namespace {

// A spare costs a web process's memory; below this much available it is not kept.
constexpr long kSpareNeedsAvailableKb = 1024L * 1024L;

}  // namespace

bool AdoptsSpare(bool spareReady, bool needsOwnHostSetup) { return spareReady && !needsOwnHostSetup; }

bool MemoryShortForSpare(std::string_view meminfo) {
    constexpr std::string_view kKey = "MemAvailable:";
    const std::size_t at = meminfo.find(kKey);
    // The key must begin a line; text that cannot be read counts as short memory.
    if (at == std::string_view::npos || (at > 0 && meminfo[at - 1] != '\n')) return true;
    std::string_view rest = meminfo.substr(at + kKey.size());
    // from_chars does not skip spaces. With nothing but spaces left the search gives npos, and min
    // keeps the cut inside the view.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    long kb = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), kb);
    if (error != std::errc() || end == rest.data()) return true;
    return kb < kSpareNeedsAvailableKb;
}

void SpareHostKeeper::Replenish(bool enabled) {
    if (!enabled || state_ == State::Ready) return;
    // A pending start is left alone for 30 seconds. After that a new spawn overwrites pid_, so a
    // late answer from the old process no longer matches.
    if (state_ == State::Starting && std::chrono::steady_clock::now() - startedAt_ < kStartDeadline) return;
    state_ = State::Absent;
    if (MemoryShort() || !hooks_.spawn) return;
    pid_ = hooks_.spawn({executable_, kSpareHostArgument, std::to_string(container_)});
    if (pid_ <= 0) return;
    state_ = State::Starting;
    startedAt_ = std::chrono::steady_clock::now();
}

void SpareHostKeeper::Ready(const BusMessage& m) {
    const WindowHandle window = hooks_.ownedWindow ? hooks_.ownedWindow(m.connection, m.wParam) : WindowHandle{};
    if (!window) return;
    // Only the process this shell started and waits for becomes the spare; any other goes.
    if (state_ != State::Starting || m.connection == 0 || !hooks_.peerPid || hooks_.peerPid(m.connection) != pid_) {
        if (hooks_.post) hooks_.post(window, WM_SPARE_HOST_END, {});
        return;
    }
    state_ = State::Ready;
    connection_ = m.connection;
    window_ = window;
}

bool SpareHostKeeper::Adopt(const TabHostArgs& launch, bool needsOwnHostSetup) {
    if (!AdoptsSpare(HasReadySpare(), needsOwnHostSetup)) return false;
    // The spare was started for this container, so a launch for another one cannot use it.
    if (launch.size() < 3 || launch.size() > 4 || launch[1] != std::to_string(container_)) return false;
    const std::string payload = SpareLaunchPayload(launch[2], launch.size() > 3 ? launch[3] : std::string());
    const bool handed = hooks_.post && hooks_.post(window_, WM_SPARE_HOST_ADOPT, payload);
    // Noted before Forget zeroes connection_; ConnectionGone recognises the lost launch by it.
    if (handed) handedLaunch_ = launch, handedConnection_ = connection_;
    // Handed over or gone: either way it is no spare any more.
    Forget();
    return handed;
}

void SpareHostKeeper::Check(bool enabled) {
    if (state_ == State::Ready && (!enabled || MemoryShort())) End();
}

void SpareHostKeeper::Registered(std::uint32_t connection) {
    if (connection == handedConnection_) handedConnection_ = 0, handedLaunch_.clear();
}

void SpareHostKeeper::ConnectionGone(std::uint32_t connection) {
    if (state_ == State::Ready && connection == connection_) Forget();
    if (connection == 0 || connection != handedConnection_) return;
    // Taken out and cleared before the hook runs, so a nested call cannot start the launch twice.
    const TabHostArgs launch = std::move(handedLaunch_);
    handedLaunch_.clear();
    handedConnection_ = 0;
    if (hooks_.startHost) hooks_.startHost(launch);
}

void SpareHostKeeper::End() {
    if (hooks_.post) hooks_.post(window_, WM_SPARE_HOST_END, {});
    Forget();
}

void SpareHostKeeper::Forget() {
    state_ = State::Absent;
    window_ = {};
    connection_ = 0;
}

}  // namespace xyf
