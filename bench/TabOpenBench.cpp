// A tab's page load through our browser control against a plain WebKitGTK view on the same
// page, and what each further tab costs in memory against a further plain WebKitGTK window.
// Needs Xvfb and python3; starts its own X server (unless DISPLAY is set) and the demo site.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <gtk/gtkx.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/BrowserControl.h"
#include "host/BrowserView.h"
#include "host/RenderingChoice.h"
#include "platform/GtkSetup.h"
#include "e2e/host/SocketHolder.h"

namespace {

GPid g_xvfb = 0;
GPid g_site = 0;
xyf::test::SocketHolder* g_holder = nullptr;  // the tabs' side of the embedding
std::string g_page;

std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

GPid Start(std::vector<std::string> argv, int* out, bool leaveFds = false) {
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    GPid pid = 0;
    auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL |
                                          (leaveFds ? G_SPAWN_LEAVE_DESCRIPTORS_OPEN : 0));
    g_spawn_async_with_pipes(nullptr, raw.data(), nullptr, flags, nullptr, nullptr, &pid, nullptr, out, nullptr,
                             nullptr);
    return pid;
}

void StopAll() {
    delete g_holder;
    g_holder = nullptr;
    for (GPid pid : {g_site, g_xvfb}) {
        if (pid <= 0) continue;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

bool Setup() {
    static bool ready = [] {
        if (!g_getenv("DISPLAY")) {
            int fds[2];
            if (pipe(fds) != 0) return false;
            int ignored = -1;
            g_xvfb = Start({XYF_XVFB, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp"}, &ignored, true);
            close(fds[1]);
            const std::string display = ReadLine(fds[0]);
            close(fds[0]);
            if (ignored >= 0) close(ignored);
            g_setenv("DISPLAY", (":" + display).c_str(), TRUE);
        }
        int out = -1;
        g_site = Start({XYF_PYTHON, XYF_DEMOSITE, "--port", "0"}, &out);
        const std::string port = ReadLine(out);
        ReadLine(out);
        close(out);
        g_page = "http://127.0.0.1:" + port.substr(5) + "/games/check/";
        std::atexit(StopAll);
        g_holder = new xyf::test::SocketHolder(XYF_SOCKET_HOLDER);
        xyf::ForceX11Backend();
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return ready;
}

void RunUntil(bool& done) {
    while (!done) g_main_context_iteration(nullptr, TRUE);
}

void OnFinished(WebKitWebView*, WebKitLoadEvent event, gpointer done) {
    if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
}

// Memory of this process and of every process below it (web, network and any other helper
// process, however deep WebKit starts them). Pss counts shared library pages in part, so it
// moves with whatever else runs on the machine; private memory (anonymous and shared-memory
// pages) does not.
struct TreeMemory {
    long pssKb = 0;
    long privateKb = 0;
    int processes = 0;
    int webProcesses = 0;
};

TreeMemory MeasureTree() {
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, std::string> names;
    DIR* proc = opendir("/proc");
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string comm, state;
        pid_t ppid = 0;
        int ignored;
        if (stat >> ignored >> comm >> state >> ppid) {
            parents[pid] = ppid;
            names[pid] = comm;
        }
    }
    if (proc) closedir(proc);
    std::set<pid_t> tree{getpid()};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : parents)
            if (!tree.contains(pid) && tree.contains(ppid)) grew = tree.insert(pid).second;
    }
    TreeMemory total;
    for (pid_t pid : tree) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        for (std::string key; rollup >> key;) {
            long kb = 0;
            if (key == "Pss:" && rollup >> kb) total.pssKb += kb;
            if ((key == "Pss_Anon:" || key == "Pss_Shmem:") && rollup >> kb) total.privateKb += kb;
        }
        ++total.processes;
        if (names[pid].starts_with("(WebKitWebProc")) ++total.webProcesses;
    }
    return total;
}

void RunFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(20000);
    }
}

// A page keeps allocating for a while after its load finished (first paint, compositing
// buffers): measure once the private memory has stood still for a second.
TreeMemory Settled() {
    TreeMemory last = MeasureTree();
    for (int i = 0; i < 15; ++i) {
        RunFor(std::chrono::milliseconds(1000));
        const TreeMemory now = MeasureTree();
        const bool still = std::labs(now.privateKb - last.privateKb) <= 256 && now.processes == last.processes;
        last = now;
        if (still) break;
    }
    return last;
}

// Waits until the web processes of closed windows have ended, so they count in no baseline.
void NoWebProcessesLeft() {
    for (int i = 0; i < 100 && MeasureTree().webProcesses > 0; ++i) RunFor(std::chrono::milliseconds(100));
}

class PageChannel final : public xyf::HostChannel {
public:
    xyf::RegistrationReply Register(const std::string& launch) override { return xyf::ReadRegistrationReply(launch); }
    void TitleChanged(const std::string&) override {}
    void StatusTextChanged(const std::string&) override {}
    void BackPossible(bool) override {}
    void ForwardPossible(bool) override {}
    void Progress(std::int64_t, std::int64_t) override {}
    bool SendCapturedAccount(const std::string&, const std::string&, const std::string&) override { return true; }
    bool ConfirmFillSite(const std::string&) override { return false; }
};

// The control's plug embedded in a socket of the holder process, as the shell embeds a tab
// host's page: a plug that a socket of its own process embeds draws nothing on WebKit's CPU path.
struct EmbeddedTab {
    xyf::BrowserControl* control = nullptr;
    bool done = false;

    EmbeddedTab() {
        control = xyf::BrowserControl::Create(g_page, false, false);
        g_signal_connect(control->View(), "load-changed", G_CALLBACK(OnFinished), &done);
        if (!g_holder->Embed(control->PlugId())) std::abort();
    }
    ~EmbeddedTab() { control->Close(); }
};

// The tab host's drawing: its default setting (auto) on this machine, or the setting named by
// XYF_BENCH_RENDERING (auto, gpu, cpu) to compare.
xyf::Rendering TabRendering() {
    const char* setting = g_getenv("XYF_BENCH_RENDERING");
    return xyf::RenderingForThisMachine(setting ? setting : "auto");
}

void UseChannel() {
    xyf::BrowserProcess process;
    process.args = {"bench"};
    process.rendering = TabRendering();
    process.channelFor = [](xyf::BrowserControl&) { return std::make_unique<PageChannel>(); };
    xyf::SetBrowserProcess(process);
}

void BM_PlainWebKitView(benchmark::State& state) {
    if (!Setup()) return state.SkipWithError("no display");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 900, 640);
        GtkWidget* view = webkit_web_view_new();
        gtk_container_add(GTK_CONTAINER(window), view);
        gtk_widget_show_all(window);
        bool done = false;
        g_signal_connect(view, "load-changed", G_CALLBACK(OnFinished), &done);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), g_page.c_str());
        RunUntil(done);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        gtk_widget_destroy(window);
    }
}
BENCHMARK(BM_PlainWebKitView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BrowserControlTab(benchmark::State& state) {
    if (!Setup()) return state.SkipWithError("no display");
    UseChannel();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        EmbeddedTab tab;
        RunUntil(tab.done);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_BrowserControlTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A launch that a warm spare host takes: the spare's blank view has started its web process
// before the launch (untimed, as the shell starts the spare while idle); timed is the launch's
// control on that process, from its creation to the game page loaded.
void BM_WarmSpareTab(benchmark::State& state) {
    if (!Setup()) return state.SkipWithError("no display");
    UseChannel();
    for (auto _ : state) {
        bool warm = false;
        xyf::BrowserView::Prewarm(+[](gpointer done) { *static_cast<bool*>(done) = true; }, &warm);
        RunUntil(warm);
        const auto start = std::chrono::steady_clock::now();
        EmbeddedTab tab;
        RunUntil(tab.done);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_WarmSpareTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A plain WebKitGTK window on the page: the yardstick for what a tab may cost.
struct PlainWindow {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* view = webkit_web_view_new();
    bool done = false;

    PlainWindow() {
        gtk_window_set_default_size(GTK_WINDOW(window), 900, 640);
        gtk_container_add(GTK_CONTAINER(window), view);
        gtk_widget_show_all(window);
        g_signal_connect(view, "load-changed", G_CALLBACK(OnFinished), &done);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), g_page.c_str());
    }
    ~PlainWindow() { gtk_widget_destroy(window); }
};

struct Marginal {
    double pssKb = 0;
    double privateKb = 0;
    double openMs = 0;
};

// What each further window adds once one is open: every tab shares its process's web
// context, every plain window the default one, so each further window brings one web process
// on either side and both sides count the same processes.
template <class Window>
Marginal MeasureFurther(int windows) {
    NoWebProcessesLeft();
    Window first;
    RunUntil(first.done);
    const TreeMemory base = Settled();
    Marginal out;
    std::vector<std::unique_ptr<Window>> more;
    for (int i = 0; i < windows; ++i) {
        const auto start = std::chrono::steady_clock::now();
        more.push_back(std::make_unique<Window>());
        RunUntil(more.back()->done);
        out.openMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const TreeMemory after = Settled();
    out.pssKb = static_cast<double>(after.pssKb - base.pssKb) / windows;
    out.privateKb = static_cast<double>(after.privateKb - base.privateKb) / windows;
    out.openMs /= windows;
    return out;
}

// Tabs and plain windows in alternating rounds of one run, so that whatever else the machine
// does falls on both sides alike.
void BM_PssPerTabAgainstPlainWindow(benchmark::State& state) {
    if (!Setup()) return state.SkipWithError("no display");
    UseChannel();
    const int windows = static_cast<int>(state.range(0));
    const int rounds = static_cast<int>(state.range(1));
    for (auto _ : state) {
        Marginal tab, plain;
        auto add = [](Marginal& sum, const Marginal& one) {
            sum.pssKb += one.pssKb;
            sum.privateKb += one.privateKb;
            sum.openMs += one.openMs;
        };
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0) {
                add(plain, MeasureFurther<PlainWindow>(windows));
                add(tab, MeasureFurther<EmbeddedTab>(windows));
            } else {
                add(tab, MeasureFurther<EmbeddedTab>(windows));
                add(plain, MeasureFurther<PlainWindow>(windows));
            }
        }
        state.counters["pss_kb_per_tab"] = tab.pssKb / rounds;
        state.counters["pss_kb_per_window"] = plain.pssKb / rounds;
        state.counters["pss_ratio"] = tab.pssKb / plain.pssKb;
        state.counters["private_kb_per_tab"] = tab.privateKb / rounds;
        state.counters["private_kb_per_window"] = plain.privateKb / rounds;
        state.counters["private_ratio"] = tab.privateKb / plain.privateKb;
        state.counters["open_ms_tab"] = tab.openMs / rounds;
        state.counters["open_ms_window"] = plain.openMs / rounds;
        state.counters["open_ratio"] = tab.openMs / plain.openMs;
        state.SetLabel(std::string("tabs draw on the ") + xyf::RenderingName(TabRendering()));
    }
}
BENCHMARK(BM_PssPerTabAgainstPlainWindow)->Args({3, 4})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
