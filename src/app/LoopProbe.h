#pragma once
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace xyf {

// Measures how late the main loop runs: a timer every `period` writes, each time it fires, how
// much later than due it came and how long the main thread meanwhile waited for a processor
// while ready to run (microseconds, two numbers a line) to a file. The second number tells a
// loop kept from the processor by other programs from one busy with its own work. For the
// benchmark of the shell's responsiveness; nothing starts it otherwise.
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
    // The main thread's time spent ready to run but not running, in nanoseconds since it
    // started; 0 where the kernel does not keep it.
    long long WaitedForProcessor() const;

    std::FILE* out_ = nullptr;
    int schedstat_ = -1;
    guint timer_ = 0;
    std::chrono::steady_clock::time_point due_;
    long long waited_ = 0;
};

}  // namespace xyf
