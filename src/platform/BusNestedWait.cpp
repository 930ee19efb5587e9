#include "platform/BusNestedWait.h"

#include <cerrno>
#include <poll.h>
#include <vector>

namespace xyf {

void BusNestedWait::Answered(std::uint32_t connection, BusFrame&& f) {
    auto it = pending_.find(f.seq);
    if (it != pending_.end() && it->second.conn == connection && !it->second.done) {
        it->second.done = true;
        it->second.result = f.lParam;
        it->second.payload = std::move(f.payload);
        it->second.handle = {f.target, f.gen};
    }
}

void BusNestedWait::ConnectionClosed(std::uint32_t connection) {
    for (auto& [seq, p] : pending_)
        if (p.conn == connection) p.done = true;  // result stays 0
}

BusNestedWait::Outcome BusNestedWait::Request(const std::shared_ptr<BusConnection>& c, BusFrame f,
                                              std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    Outcome out;
    if (!c || c->Closed()) return out;
    std::uint32_t seq = nextSeq_++;
    if (nextSeq_ == 0) nextSeq_ = 1;
    f.seq = seq;
    pending_[seq].conn = c->Id();
    if (!c->Write(f, false)) {
        pending_.erase(seq);
        return out;
    }
    auto deadline = Clock::now() + timeout;
    std::uint64_t seen = nestedSends_;
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<BusConnection>> watched;
    for (;;) {
        driver_.FlushHeld();
        // Frames already read but not yet handled (an outer handler was interrupted).
        BusConnections& conns = driver_.Connections();
        bool buffered = false;
        for (auto& [id, other] : conns) buffered = buffered || other->HasFrame();
        if (buffered)
            for (auto& [id, other] : BusConnections(conns))
                if (other->HasFrame()) driver_.Process(other);
        auto it = pending_.find(seq);
        if (it->second.done) {
            out.ok = true;
            out.result = it->second.result;
            out.payload = std::move(it->second.payload);
            out.handle = it->second.handle;
            pending_.erase(it);
            return out;
        }
        if (c->Closed()) break;
        if (nestedSends_ != seen) {
            // Time spent in our own nested handlers is not the peer's delay.
            seen = nestedSends_;
            deadline = Clock::now() + timeout;
        }
        auto now = Clock::now();
        if (now >= deadline) break;
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        fds.clear();
        watched.clear();
        for (auto& [id, other] : driver_.Connections()) {
            if (other->Closed()) continue;
            short ev = POLLIN;
            if (other->HasOutput()) ev |= POLLOUT;
            fds.push_back({other->Fd(), ev, 0});
            watched.push_back(other);
        }
        int r = ::poll(fds.data(), fds.size(), static_cast<int>(wait));
        if (r < 0 && errno != EINTR) break;
        for (std::size_t i = 0; r > 0 && i < fds.size(); ++i) {
            if (watched[i]->Closed()) continue;
            if (fds[i].revents & POLLOUT) watched[i]->Flush();
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                watched[i]->Read();
                driver_.Process(watched[i]);
            }
        }
    }
    pending_.erase(seq);
    return out;
}

}  // namespace xyf
