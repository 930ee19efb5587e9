// The shell from start to the first paint of its main window, and the memory (PSS) of the shell
// with its home tab: the shell process alone and with the web processes it started. Runs the
// real program from a private copy of its folder under its own Xvfb, against the demo site.
#include "BenchCatalogue.h"
#include "ShellBenchFixture.h"
#include "profiles/Scrambler.h"

#include <benchmark/benchmark.h>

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
