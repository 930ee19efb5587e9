#include "app/RunMode.h"
#include "app/TabHostMode.h"
#include "platform/BusLocator.h"
#include "platform/Error.h"
#include "platform/GtkSetup.h"
#include "platform/ProgramPaths.h"
#include "settings/Settings.h"
#include "shell/MainWindow.h"
#include "skin/SkinForm.h"
#include "skin/Skin.h"

#include <glib-unix.h>
#include <gtkmm.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The shell: the main window serves the bus until it is closed or the session ends.
int RunShell(std::unique_ptr<xyf::ShellClaim> claim, xyf::Settings& settings) {
    xyf::ForceX11Backend();
    auto app = Gtk::Application::create("org.xingyoufang.shell", Gio::APPLICATION_NON_UNIQUE);
    // The bus accepts tab hosts of this very executable file only.
    auto bus = xyf::Bus::Serve(claim->TakeListenFd(), "/proc/self/exe", g_main_context_default());
    if (!bus) return 1;
    try {
        xyf::LoadSkin("default");
    } catch (const xyf::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    xyf::ApplySkinStyle();
    xyf::TfrmMain window(*bus, settings);
    window.onEnded = [&] { app->quit(); };
    // Ending the session ends the shell the ordinary way, so its tabs are closed too.
    g_unix_signal_add(SIGTERM, [](gpointer w) {
        static_cast<xyf::TfrmMain*>(w)->Shutdown();
        return G_SOURCE_REMOVE;
    }, &window);
    std::printf("%u\n", window.ContainerHandle().id);  // the container handle tab hosts are started with
    std::fflush(stdout);
    app->hold();
    Glib::signal_idle().connect_once([&] { window.show(); });
    int rc = app->run();
    window.Shutdown();
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (xyf::IsScrambleCommand(args)) {
        try {
            xyf::ScrambleFileInPlace(args[2]);
        } catch (const xyf::Error& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    try {
        xyf::Settings settings = xyf::Settings::ForThisProgram();
        xyf::BusPaths paths = xyf::BusPathsFor(settings.HomeSite());
        xyf::ShellSearch found = xyf::FindOrClaimShell(paths, g_main_context_default(), {});
        if (found.client) return xyf::RunWithShell(*found.client, args, g_main_context_default());
        return RunShell(std::move(found.claim), settings);
    } catch (const xyf::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
