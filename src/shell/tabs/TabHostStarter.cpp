/*
 * Launches a plan's hosts in order, running the main loop between launches until the tab count
 * changes or the wait ends. An entry neither adopted nor spawned is skipped without a wait and not
 * counted.
 */
#include "shell/tabs/TabHostStarter.h"

#include "platform/HostLauncher.h"

#include <glibmm/main.h>

#include <cstdio>

namespace xyf {

bool TabHostStarter::Start(const TabHostArgs& args) {
    if (args.empty()) return false;
    std::string why;
    if (SpawnTabHost(args, &why)) return true;
    std::fprintf(stderr, "Cannot start a tab host: %s\n", why.c_str());
    return false;
}

std::size_t TabHostStarter::StartAll(const std::vector<TabHostArgs>& plan,
                                     const std::function<bool(const TabHostArgs&)>& adopt) const {
    std::size_t started = 0;
    auto context = Glib::MainContext::get_default();
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // Read before the launch, so a registration during it still counts as a change.
        const std::size_t before = tabCount_ ? tabCount_() : 0;
        if (!(adopt && adopt(plan[i])) && !Start(plan[i])) continue;
        ++started;
        if (i + 1 == plan.size() || !tabCount_) continue;
        // Hosts registering one after the other keep the tabs in the order of the plan.
        const auto deadline = std::chrono::steady_clock::now() + kHostRegistrationWait;
        // Event handlers run inside this loop. The 5 ms sleep when idle avoids spinning.
        while (tabCount_() == before && std::chrono::steady_clock::now() < deadline)
            if (!context->iteration(false)) g_usleep(5000);
    }
    return started;
}

}  // namespace xyf
