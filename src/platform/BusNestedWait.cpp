/*
 * Writes request frames and matches replies to them by sequence number through one map of pending
 * entries. Request blocks in its own poll loop and removes its entry itself; RequestAsync leaves
 * an entry with a callback, which Answered, ConnectionClosed or Expire hands to Finish.
 * HandlingSend must be called in pairs around each send handled for a peer, since both kinds of
 * deadline depend on it.
 */
#include "platform/BusNestedWait.h"

#include <cerrno>
#include <iterator>
#include <optional>
#include <poll.h>
#include <vector>

namespace xyf {

std::uint32_t BusNestedWait::NextSeq() {
    std::uint32_t seq = nextSeq_++;
    if (nextSeq_ == 0) nextSeq_ = 1;
    return seq;
}

// Only for entries with a callback. Everything is moved out before the erase, which invalidates
// the iterator, so loops over pending_ fetch the next one first.
void BusNestedWait::Finish(std::map<std::uint32_t, Pending>::iterator it, bool ok) {
    Outcome out;
    out.ok = ok;
    out.result = it->second.result;
    out.payload = std::move(it->second.payload);
    out.handle = it->second.handle;
    Done then = std::move(it->second.then);
    pending_.erase(it);
    driver_.Complete([then = std::move(then), out = std::move(out)]() mutable { then(std::move(out)); });
}

void BusNestedWait::Answered(std::uint32_t connection, BusFrame&& f) {
    auto it = pending_.find(f.seq);
    // A reply counts once and only from the connection the request went to; one that comes after
    // the timeout finds no entry and is dropped.
    if (it == pending_.end() || it->second.conn != connection || it->second.done) return;
    it->second.done = true;
    it->second.result = f.lParam;
    it->second.payload = std::move(f.payload);
    it->second.handle = {f.target, f.gen};
    if (it->second.then) Finish(it, true);
}

void BusNestedWait::ConnectionClosed(std::uint32_t connection) {
    handling_.erase(connection);
    for (auto it = pending_.begin(); it != pending_.end();) {
        auto next = std::next(it);
        if (it->second.conn == connection) {
            it->second.done = true;  // result stays 0
            if (it->second.then) Finish(it, false);
        }
        it = next;
    }
}

void BusNestedWait::HandlingSend(std::uint32_t connection, bool begins) {
    if (begins) {
        ++handling_[connection];
        return;
    }
    ++nestedSends_;
    auto h = handling_.find(connection);
    // Deadlines restart only when the outermost send ends: with two nested sends the count goes 2,
    // 1, 0 and the restart comes at 0. No entry means the connection closed meanwhile.
    if (h == handling_.end() || --h->second > 0) return;
    handling_.erase(h);
    // Time spent in our own handlers is not the peer's delay.
    const auto now = Clock::now();
    for (auto& [seq, p] : pending_)
        if (p.then && p.conn == connection) p.deadline = now + p.timeout;
}

void BusNestedWait::RequestAsync(const std::shared_ptr<BusConnection>& c, BusFrame f,
                                 std::chrono::milliseconds timeout, Done done) {
    if (!c || c->Closed()) {
        driver_.Complete([done = std::move(done)] { done(Outcome{}); });
        return;
    }
    const std::uint32_t seq = NextSeq();
    f.seq = seq;
    Pending& p = pending_[seq];
    p.conn = c->Id();
    p.then = std::move(done);
    p.timeout = timeout;
    p.deadline = Clock::now() + timeout;
    // A failed write closes the connection, which ends the request.
    if (!c->Write(f, false)) {
        // Looked up again because the closing may already have erased the entry, and the callback
        // must not be handed on twice.
        auto it = pending_.find(seq);
        if (it != pending_.end()) Finish(it, false);
    }
}

int BusNestedWait::Expire() {
    const auto now = Clock::now();
    std::optional<Clock::time_point> next;
    for (auto it = pending_.begin(); it != pending_.end();) {
        auto following = std::next(it);
        const Pending& p = it->second;
        // Requests to a peer whose send is being handled are left out, even from the returned
        // wait; HandlingSend gives them a new deadline afterwards.
        if (p.then && !handling_.count(p.conn)) {
            if (now >= p.deadline)
                Finish(it, false);
            else if (!next || p.deadline < *next)
                next = p.deadline;
        }
        it = following;
    }
    if (!next) return -1;
    // Rounded up: with 0.4 ms left this gives 1, where truncation would give 0 and wake the caller
    // too early.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next - now).count());
}

BusNestedWait::Outcome BusNestedWait::Request(const std::shared_ptr<BusConnection>& c, BusFrame f,
                                              std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    Outcome out;
    if (!c || c->Closed()) return out;
    const std::uint32_t seq = NextSeq();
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
        // Loops over a copy, so a handler that adds or drops connections cannot invalidate the
        // iteration.
        if (buffered)
            for (auto& [id, other] : BusConnections(conns))
                if (other->HasFrame()) driver_.Process(other);
        // The entry is still there: without a callback, only this call erases it.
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
        // The cast truncates, so 2.6 ms becomes 2 and then 3; without the addition the last
        // fraction would spin with a zero wait.
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        fds.clear();
        watched.clear();
        // Polls every open connection, not just c, because the peer may itself be waiting for an
        // answer from this process. watched runs parallel to fds and keeps the connections alive
        // while handlers run.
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
