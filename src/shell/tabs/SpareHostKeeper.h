#pragma once
#include "catalogue/LaunchPlan.h"
#include "platform/Bus.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace xyf {

// The one place that decides whether a launch takes the warm spare host. A launch that needs
// its own host setup (an account's own data folder, proxy or user agent) starts a host of its
// own: the spare runs with an empty session only.
bool AdoptsSpare(bool spareReady, bool needsOwnHostSetup);

// True when /proc/meminfo's text says the machine is short of memory for a spare (little
// available, or no MemAvailable line to tell).
bool MemoryShortForSpare(std::string_view meminfo);

// Keeps at most one warm spare tab host: starts it, takes its word that it is ready (only from
// the process it started), hands it the next launch that may take it, and ends it when memory
// runs short. It never shows as a tab: it registers only once adopted.
class SpareHostKeeper {
public:
    struct Hooks {
        // Starts the spare's process; its id, or 0 when it could not start.
        std::function<int(const TabHostArgs&)> spawn;
        // Starts a tab host as any launch does (for a launch a dying spare lost).
        std::function<void(const TabHostArgs&)> startHost;
        std::function<int(std::uint32_t connection)> peerPid;
        std::function<WindowHandle(std::uint32_t connection, std::uint64_t id)> ownedWindow;
        std::function<bool(WindowHandle, std::uint32_t msg, std::string_view payload)> post;
        std::function<std::string()> meminfo;
    };
    // A spare that has not said it is ready after this is given up.
    static constexpr std::chrono::seconds kStartDeadline{30};

    SpareHostKeeper(Hooks hooks, std::string executable, std::uint32_t container)
        : hooks_(std::move(hooks)), executable_(std::move(executable)), container_(container) {}

    // Starts a spare unless one is there, the setting is off or memory is short.
    void Replenish(bool enabled);
    // WM_SPARE_HOST_READY from a peer.
    void Ready(const BusMessage& m);
    // The launch goes to the spare when it may: true when it was handed over.
    bool Adopt(const TabHostArgs& launch, bool needsOwnHostSetup);
    // Ends a ready spare when memory is short (or the setting went off).
    void Check(bool enabled);
    // A tab registered from this connection: a handed launch has arrived.
    void Registered(std::uint32_t connection);
    // A spare that dies after a launch was handed to it and before that launch's tab registered
    // would lose the launch: it is started again in a host of its own.
    void ConnectionGone(std::uint32_t connection);

    bool HasReadySpare() const { return state_ == State::Ready; }
    bool IsStarting() const { return state_ == State::Starting; }

private:
    enum class State { Absent, Starting, Ready };
    bool MemoryShort() const { return hooks_.meminfo && MemoryShortForSpare(hooks_.meminfo()); }
    void End();
    // No spare any more: handed over, ended or gone.
    void Forget();

    Hooks hooks_;
    std::string executable_;
    std::uint32_t container_;
    State state_ = State::Absent;
    int pid_ = 0;
    std::uint32_t connection_ = 0;
    WindowHandle window_;
    std::chrono::steady_clock::time_point startedAt_;
    // The launch handed to a spare whose tab has not registered yet, and that spare's connection.
    TabHostArgs handedLaunch_;
    std::uint32_t handedConnection_ = 0;
};

}  // namespace xyf
