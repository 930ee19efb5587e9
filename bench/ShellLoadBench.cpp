// How late the shell's main loop runs while N tab hosts start and load at once: the shell's
// 10 ms probe timer (XYF_LOOP_PROBE) records how much later than due it fired, from the
// moment the hosts are started until every one has fetched its page and a settling time has
// passed. Reports the median, 99th percentile and maximum lateness, and how much of the time the
// late samples lost the shell's main thread spent ready to run while other processes had the
// processors (late_waiting_cpu_pct). Runs the real program under its own Xvfb against the demo
// site.
#include "ShellBenchFixture.h"

#include "platform/HostLauncher.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using xyf::bench::Fixture;
using xyf::bench::Spawn;
using xyf::bench::TheFixture;
namespace fs = std::filesystem;

constexpr const char* kGamePath = "/games/plain/";
// After the last page was fetched: its load, layout and first paint in the shell's window.
constexpr auto kSettle = 3s;

// The body of a GET to the demo site on loopback; empty on failure.
std::string HttpGet(const std::string& site, const std::string& path) {
    const int port = std::stoi(site.substr(site.rfind(':') + 1));
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buf[4096];
            for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    const auto body = reply.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

// How often the demo site has served a path.
int Hits(const Fixture& fx, const std::string& path) {
    const std::string text = HttpGet(fx.site, "/api/hits?path=" + path);
    return text.empty() ? -1 : std::atoi(text.c_str());
}

template <class F>
bool WaitFor(F done, std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

struct ProbeSample {
    double lateMs = 0;
    double waitedMs = 0;  // ready to run, not running, since the sample before
};

// The probe's lines from the given one on.
std::vector<ProbeSample> ProbeSamples(const fs::path& file, std::size_t from) {
    std::ifstream in(file);
    std::vector<ProbeSample> out;
    std::string line;
    for (std::size_t i = 0; std::getline(in, line); ++i) {
        if (i < from || line.empty()) continue;
        std::istringstream fields(line);
        long long late = 0, waited = 0;
        fields >> late >> waited;
        out.push_back({static_cast<double>(late) / 1000.0, static_cast<double>(waited) / 1000.0});
    }
    return out;
}

std::size_t ProbeLines(const fs::path& file) { return ProbeSamples(file, 0).size(); }

// How many processes run in the session `sid`.
int ProcessesInSession(pid_t sid) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // "pid (comm) state ppid pgrp session ...": the name may hold anything but the last ')'.
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 1));
        std::string state;
        long ppid = 0, group = 0, session = 0;
        fields >> state >> ppid >> group >> session;
        if (session == sid) ++count;
    }
    return count;
}

// Of the lateness of the samples late by more than a frame, the share spent waiting for a
// processor, in percent.
double WaitingShare(const std::vector<ProbeSample>& samples) {
    double late = 0, waited = 0;
    for (const ProbeSample& s : samples)
        if (s.lateMs > 16) late += s.lateMs, waited += std::min(s.waitedMs, s.lateMs);
    return late > 0 ? 100.0 * waited / late : 0;
}

double Quantile(std::vector<double> sorted, double q) {
    const auto i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

void BM_ShellLoopLatenessWhileHostsStart(benchmark::State& state) {
    Fixture& fx = TheFixture();
    const int hosts = static_cast<int>(state.range(0));
    const fs::path probe = fs::path(fx.folder) / ("probe-" + std::to_string(hosts));
    const fs::path out = fs::path(fx.folder) / ("out-" + std::to_string(hosts));
    const std::string exe = (fs::path(fx.folder) / "xingyoufang").string();
    for (auto _ : state) {
        std::vector<std::string> env = fx.FreshEnv(300 + hosts);
        // Only the probe: no window report to read along.
        env.erase(std::remove(env.begin(), env.end(), std::string("XYF_E2E_REPORT=1")), env.end());
        env.push_back("XYF_LOOP_PROBE=" + probe.string());
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t shell = Spawn({exe}, env, outFd);
        close(outFd);
        std::string container;
        const int homeHits = Hits(fx, "/?cid=1");
        const bool home = WaitFor(
            [&] {
                std::ifstream(out) >> container;
                return !container.empty() && Hits(fx, "/?cid=1") > homeHits;
            },
            60s);
        // The home tab loads and the shell settles before the hosts start.
        std::this_thread::sleep_for(kSettle);
        const std::size_t before = ProbeLines(probe);
        const int gameHits = Hits(fx, kGamePath);
        // The games start as the shell starts them: through a host launcher.
        std::unique_ptr<xyf::HostLauncher> launcher = xyf::HostLauncher::Start({exe, xyf::kHostLauncherArgument}, env);
        if (!launcher) {
            kill(shell, SIGTERM);
            waitpid(shell, nullptr, 0);
            state.SkipWithError("no host launcher");
            break;
        }
        const pid_t games = launcher->Pid();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < hosts; ++i) launcher->Launch({exe, container, fx.site + std::string(kGamePath).substr(1)});
        const bool loaded = WaitFor([&] { return Hits(fx, kGamePath) >= gameHits + hosts; }, 120s);
        const auto fetched = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kSettle);
        const auto end = std::chrono::steady_clock::now();
        const std::vector<ProbeSample> samples = ProbeSamples(probe, before);
        std::vector<double> late;
        for (const ProbeSample& s : samples) late.push_back(s.lateMs);
        kill(shell, SIGTERM);
        waitpid(shell, nullptr, 0);
        launcher.reset();
        waitpid(games, nullptr, 0);
        // The hosts end once the shell is gone.
        WaitFor([&] { return ProcessesInSession(games) == 0; }, 60s);
        if (!home || !loaded || late.empty()) {
            state.SkipWithError(!home ? "no home tab" : !loaded ? "the games did not load" : "no probe samples");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        std::sort(late.begin(), late.end());
        state.counters["samples"] = static_cast<double>(late.size());
        state.counters["late_median_ms"] = Quantile(late, 0.5);
        state.counters["late_p99_ms"] = Quantile(late, 0.99);
        state.counters["late_max_ms"] = late.back();
        state.counters["late_waiting_cpu_pct"] = WaitingShare(samples);
        // How long the games took to start as far as asking for their pages (to the nearest 50 ms).
        state.counters["pages_fetched_ms"] = std::chrono::duration<double, std::milli>(fetched - start).count();
    }
}
BENCHMARK(BM_ShellLoopLatenessWhileHostsStart)
    ->Arg(1)
    ->Arg(10)
    ->Arg(20)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
