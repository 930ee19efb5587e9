#pragma once
#include "catalogue/LaunchPlan.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace xyf {

// Between two starts the shell handles its events until the previous host has registered, but
// no longer than this: a host that never registers does not hold the others back.
inline constexpr std::chrono::milliseconds kHostRegistrationWait{1000};

// Starts tab hosts from their argument vectors, as separate processes the shell does not wait for.
class TabHostStarter {
public:
    // tabCount: the shell's tab count, which grows when a started host registered.
    explicit TabHostStarter(std::function<std::size_t()> tabCount) : tabCount_(std::move(tabCount)) {}

    // False (with the reason on stderr) when the process could not start.
    static bool Start(const TabHostArgs& args);
    // Every start in order, with the bounded wait between them; the number started. A start
    // that `adopt` takes (a warm spare host became it) starts no process.
    std::size_t StartAll(const std::vector<TabHostArgs>& plan,
                         const std::function<bool(const TabHostArgs&)>& adopt = {}) const;

private:
    std::function<std::size_t()> tabCount_;
};

}  // namespace xyf
