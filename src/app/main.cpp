#include "app/RunMode.h"
#include "app/TabHostMode.h"
#include "platform/BusLocator.h"
#include "platform/Error.h"
#include "platform/GtkSetup.h"
#include "platform/ProgramPaths.h"
#include "settings/Settings.h"
#include "shell/ShellProtocol.h"

#include <glib-unix.h>
#include <gtkmm.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The shell until the main window exists: a plain window that serves the bus.
int RunShell(std::unique_ptr<xyf::ShellClaim> claim) {
    xyf::ForceX11Backend();
    auto app = Gtk::Application::create("org.xingyoufang.shell", Gio::APPLICATION_NON_UNIQUE);
    // The bus accepts tab hosts of this very executable file only.
    auto bus = xyf::Bus::Serve(claim->TakeListenFd(), "/proc/self/exe", g_main_context_default());
    if (!bus) return 1;
    xyf::WindowHandle main = bus->CreateWindow({});
    xyf::WindowHandle panel = bus->CreateWindow({}, main);
    xyf::WindowHandle panel2 = bus->CreateWindow({}, panel);
    Gtk::Window window;
    Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
    Gtk::Label tabsLabel;
    Gtk::Label statusLabel;
    xyf::WindowHandle status = bus->CreateWindow([&](const xyf::BusMessage& m) -> std::int64_t {
        if (m.msg == 0x0C) statusLabel.set_text(m.payload);
        return 0;
    }, main);
    bus->SetShellWindow(main);
    xyf::ShellProtocol shell(*bus, main, status, {});
    shell.onRaise = [&] { window.present(); };
    shell.onTabsChanged = [&] {
        std::string text;
        for (const xyf::ShellTab& t : shell.Tabs()) text += t.title + "  ";
        tabsLabel.set_text(text);
    };
    window.set_title("星游坊");
    window.set_default_size(800, 600);
    box.pack_start(tabsLabel, Gtk::PACK_SHRINK);
    box.pack_end(statusLabel, Gtk::PACK_SHRINK);
    window.add(box);
    window.show_all();
    window.signal_hide().connect([&] { shell.CloseAllTabs(std::chrono::milliseconds(1000)); });
    // Ending the session ends the shell the ordinary way, so its tabs are closed too.
    g_unix_signal_add(SIGTERM, [](gpointer w) {
        static_cast<Gtk::Window*>(w)->hide();
        return G_SOURCE_REMOVE;
    }, &window);
    std::printf("%u\n", panel2.id);  // the container handle tab hosts are started with
    std::fflush(stdout);
    return app->run(window);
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
        return RunShell(std::move(found.claim));
    } catch (const xyf::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
