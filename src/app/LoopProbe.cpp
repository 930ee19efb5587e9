#include "app/LoopProbe.h"

namespace xyf {

LoopProbe::LoopProbe(const std::string& path) : out_(std::fopen(path.c_str(), "w")) {
    if (!out_) return;
    due_ = std::chrono::steady_clock::now() + kPeriod;
    timer_ = g_timeout_add(static_cast<guint>(kPeriod.count()), &LoopProbe::Tick, this);
}

LoopProbe::~LoopProbe() {
    if (timer_) g_source_remove(timer_);
    if (out_) std::fclose(out_);
}

gboolean LoopProbe::Tick(gpointer self) {
    auto* probe = static_cast<LoopProbe*>(self);
    const auto now = std::chrono::steady_clock::now();
    const auto late = std::chrono::duration_cast<std::chrono::microseconds>(now - probe->due_).count();
    std::fprintf(probe->out_, "%lld\n", static_cast<long long>(late < 0 ? 0 : late));
    // Read while the program runs: every line goes out at once.
    std::fflush(probe->out_);
    // GLib counts the next period from this dispatch.
    probe->due_ = now + kPeriod;
    return G_SOURCE_CONTINUE;
}

}  // namespace xyf
