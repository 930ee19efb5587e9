#include "app/LoopProbe.h"
#include "app/RunMode.h"
#include "platform/BusLocator.h"
#include "platform/Error.h"
#include "platform/GtkSetup.h"
#include "platform/HostLauncher.h"
#include "platform/ProgramLayout.h"
#include "platform/ProgramPaths.h"
#include "protocol/Messages.h"
#include "protocol/Payloads.h"
#include "settings/Settings.h"
#include "shell/window/MainWindow.h"
#include "shell/common/ProgramIcon.h"
#include "skin/Skin.h"
#include "skin/SkinnedWindow.h"
#include "update/PackageApplier.h"

#include <glib-unix.h>
#include <gtkmm.h>
// After gtkmm: the browser control pulls in X11 headers.
#include "host/BusHostChannel.h"
#include "host/BrowserControl.h"
#include "host/BrowserView.h"
#include "host/RenderingChoice.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The shell: the main window serves the bus until it is closed or the session ends.
int RunShell(std::unique_ptr<xyf::ShellClaim> claim, xyf::Settings& settings) {
    xyf::ForceX11Backend();
    // Games start from a launcher in a session of their own, apart from the shell's window.
    const std::unique_ptr<xyf::HostLauncher> launcher =
        xyf::HostLauncher::Start({xyf::ExecutablePath(), xyf::kHostLauncherArgument});
    xyf::UseHostLauncher(launcher.get());
    auto app = Gtk::Application::create("org.xingyoufang.shell", Gio::APPLICATION_NON_UNIQUE);
    // The bus accepts tab hosts of this very executable file only.
    auto bus = xyf::Bus::Serve(claim->TakeListenFd(), "/proc/self/exe", g_main_context_default());
    if (!bus) return 1;
    std::string skinProblem;
    try {
        xyf::LoadSkin("default");
    } catch (const xyf::Error& e) {
        skinProblem = e.what();
    }
    xyf::ApplySkinStyle();
    // Every window of the shell shows the program icon.
    Gtk::Window::set_default_icon_list(xyf::ProgramIconImages());
    xyf::MainWindow window(*bus, settings);
    if (!skinProblem.empty()) window.ReportStartupProblem(skinProblem);
    window.onEnded = [&] { app->quit(); };
    // Ending the session (a logout, a terminal gone, Ctrl+C) ends the shell the ordinary way,
    // so its tabs are closed too. The handler may run inside a modal wait: it only ends every
    // wait as Cancel and stops the outer loop; the destruction runs once the stack has unwound.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal, [](gpointer a) -> gboolean {
            xyf::SkinnedWindow::SetTerminating(true);
            static_cast<Gtk::Application*>(a)->quit();
            return G_SOURCE_CONTINUE;
        }, app.get());
    std::printf("%u\n", window.ContainerHandle().id);  // the container handle tab hosts are started with
    std::fflush(stdout);
    app->hold();
    // The benchmark of the shell's responsiveness reads how late the main loop runs.
    std::unique_ptr<xyf::LoopProbe> probe;
    if (const char* path = std::getenv("XYF_LOOP_PROBE")) probe = std::make_unique<xyf::LoopProbe>(path);
    Glib::signal_idle().connect_once([&] { window.show(); });
    int rc = app->run();
    window.Shutdown();
    return rc;
}

// A tab host: its browser control registers with the running shell and lives until the shell
// closes it or goes away.
int RunBrowserTabHost(xyf::Bus& shell, const std::vector<std::string>& args, xyf::Rendering rendering) {
    shell.Send(shell.ShellWindow(), xyf::WM_SHELL_RAISE, 0, 0);
    if (xyf::DecideRunMode(args, true) != xyf::RunMode::TabHost) return 0;
    xyf::ForceX11Backend();
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "No display for the tab host.\n");
        return 1;
    }
    GMainLoop* loop = g_main_loop_new(g_main_context_default(), FALSE);
    const auto container = static_cast<std::uint32_t>(xyf::ContainerArgument(args));
    const std::string location = args.size() > 2 ? args[2] : std::string();
    xyf::BrowserProcess process;
    process.args = args;
    process.rendering = rendering;
    // The shell names the account's data folder after the user when it keeps its login.
    if (args.size() > 4) process.sessionFolder = args[4];
    process.channelFor = [&](xyf::BrowserControl& control) {
        return std::make_unique<xyf::BusHostChannel>(shell, control, xyf::WindowHandle{container, 0}, location);
    };
    process.quit = [loop] { g_main_loop_quit(loop); };
    xyf::SetBrowserProcess(process);
    shell.onDisconnected = [loop] { g_main_loop_quit(loop); };
    xyf::BrowserControl::Create(xyf::LaunchTextFromArguments(args), true);
    if (shell.Connected()) g_main_loop_run(loop);
    shell.onDisconnected = nullptr;
    g_main_loop_unref(loop);
    return 0;
}

// A spare tab host: up and warm, no page, no tab, until the shell hands it a launch. Then it is
// the tab host that launch would have started (the same arguments, the same registration).
struct SpareHost {
    SpareHost(xyf::Bus& bus, std::vector<std::string> arguments, xyf::Rendering drawing)
        : shell(bus), args(std::move(arguments)), rendering(drawing) {}

    xyf::Bus& shell;
    std::vector<std::string> args;
    xyf::Rendering rendering;
    std::uint32_t container = 0;
    GMainLoop* loop = nullptr;
    xyf::WindowHandle window;
    std::string location;
    bool adopted = false;

    std::int64_t Handle(const xyf::BusMessage& m) {
        if (m.msg == xyf::WM_SPARE_HOST_END && !adopted) g_main_loop_quit(loop);
        if (m.msg != xyf::WM_SPARE_HOST_ADOPT || adopted) return 0;
        std::string user;
        if (!xyf::ReadSpareLaunchPayload(m.payload, location, user)) return 0;
        adopted = true;
        args = xyf::TabHostCommand(args[0], container, location, user);
        xyf::BrowserProcess process;
        process.args = args;
        process.rendering = rendering;
        process.channelFor = [this](xyf::BrowserControl& control) {
            return std::make_unique<xyf::BusHostChannel>(shell, control, xyf::WindowHandle{container, 0}, location);
        };
        process.quit = [l = loop] { g_main_loop_quit(l); };
        xyf::SetBrowserProcess(process);
        xyf::BrowserControl::Create(xyf::LaunchTextFromArguments(args), true);
        return 0;
    }
};

int RunSpareTabHost(xyf::Bus& shell, const std::vector<std::string>& args, xyf::Rendering rendering) {
    xyf::ForceX11Backend();
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    SpareHost spare(shell, args, rendering);
    spare.container = static_cast<std::uint32_t>(xyf::ContainerArgument({args[0], args[2]}));
    if (spare.container == 0) return 1;
    spare.loop = g_main_loop_new(g_main_context_default(), FALSE);
    shell.onDisconnected = [&] { g_main_loop_quit(spare.loop); };
    spare.window = shell.CreateWindow([&](const xyf::BusMessage& m) { return spare.Handle(m); });
    // The warm web process draws as the adopted page will.
    xyf::BrowserProcess warm;
    warm.rendering = rendering;
    xyf::SetBrowserProcess(warm);
    xyf::BrowserView::Prewarm(+[](gpointer self) {
        auto* s = static_cast<SpareHost*>(self);
        s->shell.Post(s->shell.ShellWindow(), xyf::WM_SPARE_HOST_READY, s->window.id, 0);
    }, &spare);
    if (spare.window && shell.Connected()) g_main_loop_run(spare.loop);
    shell.onDisconnected = nullptr;
    g_main_loop_unref(spare.loop);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (args.size() == 2 && args[1] == xyf::kHostLauncherArgument) return xyf::RunHostLauncher(STDIN_FILENO);
    if (xyf::IsScrambleCommand(args)) {
        try {
            xyf::ScrambleFileInPlace(args[2]);
        } catch (const xyf::Error& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    const xyf::ProgramLayout& layout = xyf::ThisProgram();
    if (layout.installed && (layout.configFolder.empty() || layout.dataFolder.empty() || layout.cacheFolder.empty())) {
        std::fprintf(stderr, "No home folder for the settings and profiles: set HOME.\n");
        return 1;
    }
    try {
        xyf::Settings settings = xyf::Settings::ForThisProgram();
        xyf::BusPaths paths = xyf::BusPathsFor(settings.HomeSite());
        xyf::ShellSearch found = xyf::FindOrClaimShell(paths, g_main_context_default(), {});
        if (found.client) {
            const xyf::Rendering rendering = xyf::RenderingForThisMachine(settings.Rendering());
            return xyf::IsSpareHostCommand(args) ? RunSpareTabHost(*found.client, args, rendering)
                                                 : RunBrowserTabHost(*found.client, args, rendering);
        }
        // A spare is only ever for a running shell.
        if (xyf::IsSpareHostCommand(args)) return 0;
        if (layout.installed) {
            xyf::CreateUserFolders(layout);
            xyf::RemoveLeftoverTempFiles(layout.configFolder);
            xyf::RemoveLeftoverTempFiles(layout.dataFolder);
        } else {
            // An update that was cut short while its files moved into place is finished first.
            xyf::FinishInterruptedApply(xyf::ProgramFolder());
            xyf::RemoveLeftoverTempFiles(xyf::ProgramFolder());
        }
        return RunShell(std::move(found.claim), settings);
    } catch (const xyf::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
