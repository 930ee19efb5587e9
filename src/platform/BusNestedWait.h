#pragma once
#include "platform/Bus.h"
#include "platform/BusConnection.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace xyf {

// A request that waits for its reply. While it waits, frames from every connection are still
// handled (so sends made to this process meanwhile nest into the wait and are answered), posts
// only queue up, and the deadline starts again whenever this process answered such a send.
class BusNestedWait {
public:
    struct Outcome {
        bool ok = false;
        std::int64_t result = 0;
        std::string payload;
        WindowHandle handle;
    };

    // What the wait needs of the bus.
    class Driver {
    public:
        virtual void FlushHeld() = 0;
        virtual BusConnections& Connections() = 0;
        // Handles every complete frame buffered for the connection.
        virtual void Process(const std::shared_ptr<BusConnection>& c) = 0;

    protected:
        ~Driver() = default;
    };

    explicit BusNestedWait(Driver& driver) : driver_(driver) {}

    // Writes the frame (its sequence number is set here) and waits for the answer: not ok when
    // the connection closes first or the deadline passes.
    Outcome Request(const std::shared_ptr<BusConnection>& c, BusFrame frame, std::chrono::milliseconds timeout);
    // A reply frame arrived on a connection.
    void Answered(std::uint32_t connection, BusFrame&& reply);
    // Every request waiting on that connection ends with result 0.
    void ConnectionClosed(std::uint32_t connection);
    // This process answered a send from a peer.
    void SendAnswered() { ++nestedSends_; }

private:
    struct Pending {
        std::uint32_t conn = 0;
        bool done = false;
        std::int64_t result = 0;
        std::string payload;
        WindowHandle handle;
    };

    Driver& driver_;
    std::map<std::uint32_t, Pending> pending_;
    std::uint32_t nextSeq_ = 1;
    std::uint64_t nestedSends_ = 0;
};

}  // namespace xyf
