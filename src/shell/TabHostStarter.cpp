/*
 * Starts tab host processes, singly or as an ordered plan. Between two starts StartAll waits until
 * the tab count changes or kHostRegistrationWait runs out, and runs the default main context
 * meanwhile, so other handlers of the program can run inside the call.
 */
#include "shell/TabHostStarter.h"

#include <glib.h>
#include <glibmm/main.h>

#include <cstdio>

namespace xyf {

bool TabHostStarter::Start(const TabHostArgs& args) {
    if (args.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& word : args) argv.push_back(const_cast<char*>(word.c_str()));
    // argv borrows the strings of args and must end in a null pointer, as g_spawn_async expects.
    argv.push_back(nullptr);
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
        std::fprintf(stderr, "Cannot start a tab host: %s\n", error ? error->message : "unknown error");
        g_clear_error(&error);
        return false;
    }
    return true;
}

std::size_t TabHostStarter::StartAll(const std::vector<TabHostArgs>& plan) const {
    std::size_t started = 0;
    auto context = Glib::MainContext::get_default();
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const std::size_t before = tabCount_ ? tabCount_() : 0;
        if (!Start(plan[i])) continue;
        ++started;
        // After the last entry nothing follows that could overtake it: a plan of 3 waits at most
        // twice.
        if (i + 1 == plan.size() || !tabCount_) continue;
        // Hosts registering one after the other keep the tabs in the order of the plan.
        const auto deadline = std::chrono::steady_clock::now() + kHostRegistrationWait;
        while (tabCount_() == before && std::chrono::steady_clock::now() < deadline)
            if (!context->iteration(false)) g_usleep(5000);
    }
    return started;
}

}  // namespace xyf
