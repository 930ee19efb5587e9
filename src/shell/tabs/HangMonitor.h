#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

namespace xyf {

// How often a host is asked, and how long it has to answer before it counts as hung.
struct HangTiming {
    std::chrono::steady_clock::duration interval = std::chrono::seconds(2);
    std::chrono::steady_clock::duration hungAfter = std::chrono::seconds(5);
};

// Which tab hosts stopped answering. Each watched host is asked again once its last question
// was answered `interval` ago; a host with a question out and no answer for `hungAfter` counts
// as hung until any answer of it comes.
class HangMonitor {
public:
    using Clock = std::chrono::steady_clock;
    using Key = std::uint64_t;

    using Timing = HangTiming;

    // What one look found: hosts to ask now (counted as asked), and hosts that turned hung.
    struct Look {
        std::vector<Key> ask;
        std::vector<Key> nowHung;
    };

    explicit HangMonitor(Timing timing = {}) : timing_(timing) {}

    // Starts watching (as if it had just answered); nothing for a host already watched.
    void Watch(Key host, Clock::time_point now);
    void Forget(Key host);
    Look LookAt(Clock::time_point now);
    // Any answer of the host; true when it was hung.
    bool Answered(Key host, Clock::time_point now);
    // Its question got no answer and is dropped: the next look asks again.
    void Unanswered(Key host);
    // "等待": not hung for now; it has `hungAfter` again to answer.
    void Wait(Key host, Clock::time_point now);
    bool Hung(Key host) const;

private:
    struct Host {
        Clock::time_point lastAnswer;
        Clock::time_point lastAsked;
        bool asking = false;
        bool hung = false;
    };

    Timing timing_;
    std::map<Key, Host> hosts_;
};

}  // namespace xyf
