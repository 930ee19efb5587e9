/*
 * Moves bytes between one socket and two string buffers, without blocking, and cuts the input into
 * frames. Read appends to in_, and TakeFrame moves inPos_ past each frame it hands out; Write
 * encodes onto out_, and Flush moves outPos_ past what the kernel took. A failed call, an end of
 * stream or a bad frame ends in Close, after which reading, writing and taking frames do nothing.
 */
#include "platform/BusConnection.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace xyf {
namespace {

constexpr std::size_t kHoldBytes = 32u << 10;

}  // namespace

BusConnection::BusConnection(std::uint32_t id, int fd, pid_t pid, GSource* source, std::size_t maxPendingOutput,
                             std::function<void(BusConnection&)> onClosed)
    : id_(id), fd_(fd), pid_(pid), source_(source), maxPendingOutput_(maxPendingOutput),
      onClosed_(std::move(onClosed)) {
    tag_ = g_source_add_unix_fd(source_, fd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
}

BusConnection::~BusConnection() {
    if (!closed_) Abandon();
}

// Leaves the tag on the source, which ~Impl destroys right after abandoning its connections.
void BusConnection::Abandon() {
    if (closed_) return;
    closed_ = true;
    ::close(fd_);
}

void BusConnection::Close() {
    if (closed_) return;
    // Set first, so that a Close made from within onClosed_ returns at once.
    closed_ = true;
    // Comes off the source before the descriptor closes, or the loop could poll a dead or reused
    // number.
    if (tag_) g_source_remove_unix_fd(source_, tag_);
    tag_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    in_.clear();
    inPos_ = 0;
    out_.clear();
    outPos_ = 0;
    if (onClosed_) onClosed_(*this);
}

void BusConnection::WatchOutput(bool on) {
    if (!tag_) return;
    int cond = G_IO_IN | G_IO_HUP | G_IO_ERR;
    if (on) cond |= G_IO_OUT;
    g_source_modify_unix_fd(source_, tag_, static_cast<GIOCondition>(cond));
}

void BusConnection::Flush() {
    while (!closed_ && outPos_ < out_.size()) {
        ssize_t n = ::send(fd_, out_.data() + outPos_, out_.size() - outPos_, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            outPos_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The unsent rest stays in out_ from outPos_ on, and Pump flushes again once the
            // socket is writable.
            WatchOutput(true);
            return;
        } else {
            Close();
            return;
        }
    }
    if (closed_) return;
    out_.clear();
    outPos_ = 0;
    // An idle socket is nearly always writable, so watching on would keep waking the loop.
    WatchOutput(false);
}

bool BusConnection::Write(const BusFrame& f, bool hold) {
    if (closed_) return false;
    // Measured before this frame is added, so a single frame may still take the backlog past the
    // limit.
    if (out_.size() - outPos_ > maxPendingOutput_) {
        Close();  // the peer reads nothing any more
        return false;
    }
    BusFrameCodec::Encode(out_, f);
    if (hold && out_.size() - outPos_ < kHoldBytes) {
        held_ = true;
        return true;
    }
    held_ = false;
    Flush();
    return !closed_;
}

void BusConnection::FlushHeld() {
    if (!held_) return;
    held_ = false;
    Flush();
}

void BusConnection::Read() {
    char buf[65536];
    std::size_t total = 0;
    // Ends after about 1 MiB, so that a busy peer cannot starve the others; the rest waits in the
    // socket.
    while (!closed_ && total < (1u << 20)) {
        ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            in_.append(buf, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
            if (static_cast<std::size_t>(n) < sizeof buf) return;  // drained for now
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            Close();
            return;
        }
    }
}

std::optional<BusFrame> BusConnection::TakeFrame(std::size_t maxBody) {
    if (closed_) return std::nullopt;
    BusFrame f;
    std::size_t size = 0;
    switch (BusFrameCodec::Next(in_, inPos_, maxBody, f, size)) {
    case BusFrameCodec::Scan::Incomplete:
        return std::nullopt;
    case BusFrameCodec::Scan::Bad:
        Close();
        return std::nullopt;
    case BusFrameCodec::Scan::Complete:
        break;
    }
    inPos_ += size;
    if (inPos_ == in_.size()) {
        in_.clear();
        inPos_ = 0;
    } else if (inPos_ > (64u << 10)) {
        // Erasing moves all unread bytes to the front, so it waits until more than 64 KiB are used
        // up.
        in_.erase(0, inPos_);
        inPos_ = 0;
    }
    return f;
}

}  // namespace xyf
