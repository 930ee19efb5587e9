// The shell from start to the first paint of its main window, and the memory (PSS) of the shell
// with its home tab: the shell process alone and with the web processes it started. Runs the
// real program from a private copy of its folder under its own Xvfb, against the demo site.
#include "BenchCatalogue.h"
#include "ShellBenchFixture.h"
#include "profiles/Scrambler.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using xyf::bench::Fixture;
using xyf::bench::ReadUntil;
using xyf::bench::Spawn;
using xyf::bench::TheFixture;

long PssKb(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long kb = 0, total = 0;
    while (rollup >> key)
        if (key == "Pss:" && rollup >> kb) total += kb;
    return total;
}

// The process and every descendant of it.
std::vector<pid_t> Family(pid_t root) {
    std::map<pid_t, pid_t> parent;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t ppid;
        rest >> state >> ppid;
        parent[std::stoi(name)] = ppid;
    }
    std::vector<pid_t> out{root};
    for (std::size_t i = 0; i < out.size(); ++i)
        for (auto [p, pp] : parent)
            if (pp == out[i]) out.push_back(p);
    return out;
}

struct Running {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Running StartShell(Fixture& fx, int run) {
    int p[2];
    if (pipe(p) != 0) std::abort();
    Running r;
    r.pid = Spawn({(fs::path(fx.folder) / "xingyoufang").string()}, fx.FreshEnv(run), p[1]);
    close(p[1]);
    r.out = fdopen(p[0], "r");
    return r;
}

void StopShell(Running& r) {
    kill(r.pid, SIGTERM);
    waitpid(r.pid, nullptr, 0);
    fclose(r.out);
}

void BM_ShellStartToFirstPaint(benchmark::State& state) {
    Fixture& fx = TheFixture();
    int run = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Running r = StartShell(fx, run++);
        // The window reports its first paint as it happens.
        const bool painted = ReadUntil(r.out, [](const std::string& l) { return l == "painted\n"; });
        const auto end = std::chrono::steady_clock::now();
        StopShell(r);
        if (!painted) {
            state.SkipWithError("the shell ended before painting");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_ShellStartToFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The yardstick: a plain WebKitGTK window in a process of its own, started cold, opening the
// shell's home page; "painted" once the window has drawn with the loaded page in it. This very
// program runs it when XYF_PLAIN_WINDOW names the page.
struct PlainWindowProcess {
    PlainWindowProcess() {
        const char* page = std::getenv("XYF_PLAIN_WINDOW");
        if (!page) return;
        gtk_init(nullptr, nullptr);
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
        GtkWidget* view = webkit_web_view_new();
        gtk_container_add(GTK_CONTAINER(window), view);
        static bool loaded = false;
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
            if (event == WEBKIT_LOAD_FINISHED) loaded = true;
        }), nullptr);
        g_signal_connect_after(view, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
            if (loaded) {
                std::puts("painted");
                std::fflush(stdout);
                std::_Exit(0);
            }
            return FALSE;
        }), nullptr);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page);
        gtk_widget_show_all(window);
        // The page's paint after the load may come without a new draw of the widget: ask for one.
        g_timeout_add(10, +[](gpointer w) -> gboolean {
            if (loaded) gtk_widget_queue_draw(static_cast<GtkWidget*>(w));
            return G_SOURCE_CONTINUE;
        }, view);
        gtk_main();
        std::_Exit(1);
    }
} g_plainWindowProcess;

void BM_PlainWindowFirstPaint(benchmark::State& state) {
    Fixture& fx = TheFixture();
    int run = 300;
    for (auto _ : state) {
        int p[2];
        if (pipe(p) != 0) std::abort();
        std::vector<std::string> env = fx.FreshEnv(run++);
        env.push_back("XYF_PLAIN_WINDOW=" + fx.site + "?cid=1");
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = xyf::bench::Spawn({"/proc/self/exe"}, env, p[1]);
        close(p[1]);
        FILE* out = fdopen(p[0], "r");
        const bool painted = ReadUntil(out, [](const std::string& l) { return l == "painted\n"; });
        const auto end = std::chrono::steady_clock::now();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        fclose(out);
        if (!painted) {
            state.SkipWithError("the plain window ended before painting");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_PlainWindowFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ShellPssWithHomeTab(benchmark::State& state) {
    Fixture& fx = TheFixture();
    for (auto _ : state) {
        Running r = StartShell(fx, 100);
        const bool tab = ReadUntil(r.out, [](const std::string& l) { return l.rfind("tabs 1 active 0", 0) == 0; });
        // The home page loads and settles.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        long shell = PssKb(r.pid), all = 0;
        for (pid_t p : Family(r.pid)) all += PssKb(p);
        StopShell(r);
        if (!tab) {
            state.SkipWithError("no home tab");
            break;
        }
        state.counters["pss_kb_shell"] = static_cast<double>(shell);
        state.counters["pss_kb_with_web_processes"] = static_cast<double>(all);
    }
}
BENCHMARK(BM_ShellPssWithHomeTab)->Iterations(1)->Unit(benchmark::kMillisecond);

// The shell's own memory with a catalogue in its side bar: the 100 000-game nested catalogue
// against none. The side bar fills one level at start, so the difference is mostly the document.
void BM_ShellPssWithCatalogue(benchmark::State& state) {
    Fixture& fx = TheFixture();
    const fs::path games = fs::path(fx.folder) / "games.xml";
    if (state.range(0) > 0) {
        std::string text = xyf::bench::NestedCatalogueText();
        xyf::ScrambleInPlace(text);
        std::ofstream(games, std::ios::binary) << text;
    }
    for (auto _ : state) {
        Running r = StartShell(fx, 200 + static_cast<int>(state.range(0)));
        const bool tab = ReadUntil(r.out, [](const std::string& l) { return l.rfind("tabs 1 active 0", 0) == 0; });
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const long shell = PssKb(r.pid);
        StopShell(r);
        if (!tab) {
            state.SkipWithError("no home tab");
            break;
        }
        state.counters["pss_kb_shell"] = static_cast<double>(shell);
    }
    fs::remove(games);
}
BENCHMARK(BM_ShellPssWithCatalogue)->Arg(0)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
