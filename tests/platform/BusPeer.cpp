// A peer process for the bus tests.
//   bus_peer host SOCKET CONTAINER LOCATION [USER...]   a tab host, steered by XYF_PEER_* values;
//                                                       its page plays sound when muted or unmuted
//                                                       and shows its zoom as its title
//   bus_peer race HOMESITE                               find or claim the shell; prints the role
#include "platform/Bus.h"
#include "platform/BusLocator.h"
#include "host/HostEndpoint.h"
#include "protocol/Messages.h"
#include "protocol/Payloads.h"
#include "shell/tabs/ShellProtocol.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace xyf;

namespace {

// Test-only message: the host reports the registration reply it read.
constexpr std::uint32_t kReportReply = 0x9000;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

int Host(int argc, char** argv) {
    if (argc < 5) return 64;
    GMainContext* ctx = g_main_context_default();
    auto bus = Bus::Connect(argv[2], ctx);
    if (!bus) return 2;
    auto wanted = static_cast<std::uint32_t>(std::strtoul(Env("XYF_PEER_WINDOW_ID").c_str(), nullptr, 0));
    WindowHandle window = bus->CreateWindow({}, {}, wanted);
    if (!window) return 3;
    GMainLoop* loop = g_main_loop_new(ctx, FALSE);
    std::vector<std::string> args{argv[0]};
    for (int i = 3; i < argc; ++i) args.push_back(argv[i]);

    HostActions actions;
    actions.close = [loop] { g_main_loop_quit(loop); };
    HostEndpoint* ep = nullptr;
    std::string capture = Env("XYF_PEER_CAPTURE");
    if (!capture.empty()) {
        actions.capture = [&ep, capture] {
            auto bar = capture.find('|');
            return ep->SendCapturedAccount(capture.substr(0, bar), capture.substr(bar + 1), "");
        };
    }
    // Test-only: the duplicate command makes the host report a status text.
    actions.duplicate = [&ep] { ep->StatusTextChanged("status of " + ep->Reply().address); };
    // Test-only: a page that plays sound, and whose zoom shows in its title.
    actions.setMuted = [&ep](bool muted) { ep->AudioState(true, muted); };
    actions.setZoom = [&ep](int percent) { ep->TitleChanged("zoom " + std::to_string(percent)); };
    HostEndpoint endpoint(*bus, window, args.size() > 2 ? args[2] : "", actions);
    ep = &endpoint;
    bus->onDisconnected = [loop] { g_main_loop_quit(loop); };
    WindowHandle container{static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)), 0};

    std::string forge = Env("XYF_PEER_FORGE");
    if (!forge.empty()) {
        // Name a window this connection does not own in every message that carries one.
        auto id = std::strtoul(forge.c_str(), nullptr, 10);
        WindowHandle main = bus->GetParent(bus->GetParent(container));
        bus->Post(main, WM_HOST_PROGRESS, id, 123);
        bus->Post(main, WM_HOST_BACK_STATE, id, 1);
        CapturedAccount a{"loc\\", "u", "p", "t", "0"};
        bus->SendCopyData(main, {static_cast<std::uint32_t>(id), 0}, 0, CopyDataBytes(BuildCapturedAccountRecord(a)));
        bus->Send(main, WM_HOST_REGISTER, 0, static_cast<std::int64_t>(id));
    }

    if (!endpoint.Register(container, LaunchTextFromArguments(args))) return 4;
    if (!Env("XYF_PEER_REPORT").empty()) {
        const RegistrationReply& r = endpoint.Reply();
        const std::string password = r.logins.empty() ? "" : r.logins.front().password;
        std::string text = r.address + "|" + r.checkField + "|" + r.user + "|" + password + "|" +
                           (r.captureArmed ? "1" : "0");
        bus->Send(endpoint.MainForm(), kReportReply, 0, 0, text);
    }
    int posts = std::atoi(Env("XYF_PEER_POSTS").c_str());
    for (int i = 1; i <= posts; ++i) bus->Post(endpoint.MainForm(), WM_HOST_PROGRESS, window.id, i);
    std::string status = Env("XYF_PEER_STATUS");
    if (!status.empty()) endpoint.StatusTextChanged(status);
    if (!Env("XYF_PEER_SOUND").empty()) endpoint.AudioState(true, false);
    std::string title = Env("XYF_PEER_TITLE");
    if (!title.empty()) endpoint.TitleChanged(title);

    if (bus->Connected()) g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}

int Race(int argc, char** argv) {
    if (argc < 3) return 64;
    GMainContext* ctx = g_main_context_default();
    BusPaths paths = BusPathsFor(argv[2]);
    ShellSearch s = FindOrClaimShell(paths, ctx, {});
    if (s.client) {
        std::printf("found\n");
        return 0;
    }
    std::printf("shell\n");
    std::fflush(stdout);
    auto bus = Bus::Serve(s.claim->TakeListenFd(), "/proc/self/exe", ctx);
    WindowHandle main = bus->CreateWindow({});
    bus->SetShellWindow(main);
    ShellProtocol shell(*bus, main, {}, {});
    // Serve long enough for every racer to find this shell.
    gint64 end = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < end) g_main_context_iteration(ctx, FALSE), g_usleep(1000);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "host") return Host(argc, argv);
        if (mode == "race") return Race(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 70;
    }
    return 64;
}
