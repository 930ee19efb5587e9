#pragma once
// A shell on the bus inside the test process, and helpers to run peer processes against it.
#include "TestUtil.h"
#include "platform/Bus.h"
#include "platform/BusLocator.h"
#include "platform/Error.h"
#include "host/HostEndpoint.h"
#include "protocol/Messages.h"
#include "shell/tabs/ShellProtocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace xyf::test {

using namespace std::chrono_literals;

// A private XDG_RUNTIME_DIR for one test.
class RuntimeDir {
public:
    RuntimeDir() {
        std::string p = dir_.Path();
        p.pop_back();
        ::chmod(p.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", p.c_str(), 1);
    }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
};

inline GMainContext* Ctx() { return g_main_context_default(); }

// Runs the main context until the condition holds or the deadline passes.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = 15s) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        g_main_context_iteration(Ctx(), FALSE);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Starts a program with extra environment values; stdout goes to outFile when given.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                   const std::string& outFile = {}) {
    pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        if (!outFile.empty()) {
            int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
        }
        std::vector<char*> a;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execv(a[0], a.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for a child while the main context keeps running; -1 when it did not end in time.
inline int WaitExit(pid_t pid, std::chrono::milliseconds deadline = 15s) {
    int status = 0;
    bool ended = RunUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, deadline);
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the main context until a command sent with `send` (given the answer's receiver) is
// answered; the answer, none when it came unanswered or nothing was sent.
inline std::optional<std::int64_t> AnswerOf(const std::function<bool(CommandDone)>& send) {
    std::optional<std::optional<std::int64_t>> got;
    if (!send([&](std::optional<std::int64_t> r) { got = r; })) return std::nullopt;
    EXPECT_TRUE(RunUntil([&] { return got.has_value(); }, 30s));
    return got ? *got : std::nullopt;
}

inline std::optional<std::int64_t> CommandAnswer(ShellProtocol& proto, int index, std::int64_t code,
                                                 std::uint64_t wParam) {
    return AnswerOf([&](CommandDone done) { return proto.SendCommand(index, code, wParam, std::move(done)); });
}

inline void KillAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The shell's bus and protocol in this process, serving peers of one executable.
struct TestShell {
    explicit TestShell(const std::string& expectedExe, BusOptions options = {},
                       ShellProtocol::Lookup lookup = {}, const std::string& homeSite = "http://test.invalid/",
                       HangMonitor::Timing hangTiming = {}) {
        paths = BusPathsFor(homeSite);
        ShellSearch s = FindOrClaimShell(paths, Ctx(), options, 300ms, 3s);
        EXPECT_TRUE(s.claim) << "a shell was already running";
        claim = std::move(s.claim);
        bus = Bus::Serve(claim->TakeListenFd(), expectedExe, Ctx(), options);
        main = bus->CreateWindow({});
        panel = bus->CreateWindow({}, main);
        panel2 = bus->CreateWindow({}, panel);
        status = bus->CreateWindow([this](const BusMessage& m) -> std::int64_t {
            if (m.msg == WM_SETTEXT) statusTexts.push_back(m.payload);
            return 0;
        }, main);
        bus->SetShellWindow(main);
        proto = std::make_unique<ShellProtocol>(*bus, main, status, std::move(lookup), hangTiming);
        bus->SetHandler(main, [this](const BusMessage& m) {
            seen.push_back(m);
            return proto->HandleMessage(m);
        });
        proto->onRaise = [this] { ++raises; };
        proto->onCapturedAccount = [this](const CapturedAccount& a, int) { captured.push_back(a); };
        bus->onPeerGone = [this](std::uint32_t) { ++peersGone; };
    }

    std::size_t TabCount() const { return proto->Tabs().size(); }
    std::vector<BusMessage> Seen(std::uint32_t msg) const {
        std::vector<BusMessage> out;
        for (const auto& m : seen)
            if (m.msg == msg) out.push_back(m);
        return out;
    }

    BusPaths paths;
    std::unique_ptr<ShellClaim> claim;
    std::unique_ptr<Bus> bus;
    WindowHandle main, panel, panel2, status;
    std::unique_ptr<ShellProtocol> proto;
    std::vector<BusMessage> seen;
    std::vector<std::string> statusTexts;
    std::vector<CapturedAccount> captured;
    int raises = 0;
    int peersGone = 0;
};

}  // namespace xyf::test
