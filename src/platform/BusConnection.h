#pragma once
#include "platform/BusFrameCodec.h"

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace xyf {

// One socket of the bus: what was read and not yet handled, what is still to be written, and
// its descriptor on the bus's main-context source.
class BusConnection {
public:
    // Takes over fd. onClosed runs once, right after the connection closes for whatever reason.
    BusConnection(std::uint32_t id, int fd, pid_t pid, GSource* source, std::size_t maxPendingOutput,
                  std::function<void(BusConnection&)> onClosed);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    std::uint32_t Id() const { return id_; }
    int Fd() const { return fd_; }
    pid_t Pid() const { return pid_; }
    gpointer Tag() const { return tag_; }
    bool Closed() const { return closed_; }
    bool Held() const { return held_; }
    bool HasOutput() const { return outPos_ < out_.size(); }
    // At least a length prefix is buffered (the frame may still be incomplete).
    bool HasFrame() const { return !closed_ && in_.size() - inPos_ >= 4; }

    // Posts may be held back and sent together, before this process next waits or polls;
    // everything else goes out at once (and takes held posts along, in order). False when the
    // connection is (or became) closed.
    bool Write(const BusFrame& frame, bool hold);
    void Flush();
    // Sends what was held back.
    void FlushHeld();
    void Read();
    // The next complete frame, taken off the buffer; none while incomplete. A frame out of
    // bounds closes the connection.
    std::optional<BusFrame> TakeFrame(std::size_t maxBody);

    void Close();
    // The bus itself ends: the descriptor goes without the closing callback.
    void Abandon();

    // Set once the bus has dropped the closed connection and told its owner.
    bool reaped = false;

private:
    void WatchOutput(bool on);

    std::uint32_t id_;
    int fd_;
    pid_t pid_;
    GSource* source_;
    gpointer tag_ = nullptr;
    std::size_t maxPendingOutput_;
    std::function<void(BusConnection&)> onClosed_;
    std::string in_;
    std::size_t inPos_ = 0;
    std::string out_;
    std::size_t outPos_ = 0;
    bool closed_ = false;
    bool held_ = false;  // posts written to out_ but not yet sent
};

using BusConnections = std::map<std::uint32_t, std::shared_ptr<BusConnection>>;

}  // namespace xyf
