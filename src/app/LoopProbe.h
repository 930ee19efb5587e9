#pragma once
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace xyf {

// Measures how late the main loop runs: a timer every `period` writes, each time it fires, how
// much later than due it came (microseconds, one number a line) to a file. For the benchmark
// of the shell's responsiveness; nothing starts it otherwise.
class LoopProbe {
public:
    static constexpr std::chrono::milliseconds kPeriod{10};

    // Writes to `path` (created anew); does nothing when it cannot be opened.
    explicit LoopProbe(const std::string& path);
    ~LoopProbe();
    LoopProbe(const LoopProbe&) = delete;
    LoopProbe& operator=(const LoopProbe&) = delete;

private:
    static gboolean Tick(gpointer self);

    std::FILE* out_ = nullptr;
    guint timer_ = 0;
    std::chrono::steady_clock::time_point due_;
};

}  // namespace xyf
