#include "app/LoopProbe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace xyf {

LoopProbe::LoopProbe(const std::string& path) : out_(std::fopen(path.c_str(), "w")) {
    if (!out_) return;
    // The calling thread is the main loop's.
    schedstat_ = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    waited_ = WaitedForProcessor();
    due_ = std::chrono::steady_clock::now() + kPeriod;
    timer_ = g_timeout_add(static_cast<guint>(kPeriod.count()), &LoopProbe::Tick, this);
}

LoopProbe::~LoopProbe() {
    if (timer_) g_source_remove(timer_);
    if (schedstat_ >= 0) close(schedstat_);
    if (out_) std::fclose(out_);
}

long long LoopProbe::WaitedForProcessor() const {
    // "<time on the processor> <time waiting on the run queue> <time slices>", in nanoseconds.
    char text[96];
    const ssize_t n = schedstat_ < 0 ? -1 : pread(schedstat_, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    text[n] = '\0';
    char* rest = nullptr;
    std::strtoll(text, &rest, 10);
    return std::strtoll(rest, nullptr, 10);
}

gboolean LoopProbe::Tick(gpointer self) {
    auto* probe = static_cast<LoopProbe*>(self);
    const auto now = std::chrono::steady_clock::now();
    const auto late = std::chrono::duration_cast<std::chrono::microseconds>(now - probe->due_).count();
    const long long waited = probe->WaitedForProcessor();
    std::fprintf(probe->out_, "%lld %lld\n", static_cast<long long>(late < 0 ? 0 : late),
                 (waited - probe->waited_) / 1000);
    probe->waited_ = waited;
    // Read while the program runs: every line goes out at once.
    std::fflush(probe->out_);
    // GLib counts the next period from this dispatch.
    probe->due_ = now + kPeriod;
    return G_SOURCE_CONTINUE;
}

}  // namespace xyf
