#pragma once
#include "platform/Bus.h"
#include "platform/BusConnection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace xyf {

// A request that waits for its reply. While it waits, frames from every connection are still
// handled (so sends made to this process meanwhile nest into the wait and are answered), posts
// only queue up, and the deadline starts again whenever this process answered such a send.
// Requests that nobody waits for share the numbering: their replies are handed on as they come.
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
        // Runs `call` from the main context, in turn with the posts.
        virtual void Complete(std::function<void()> call) = 0;

    protected:
        ~Driver() = default;
    };

    using Done = std::function<void(Outcome)>;

    explicit BusNestedWait(Driver& driver) : driver_(driver) {}

    // Writes the frame (its sequence number is set here) and waits for the answer: not ok when
    // the connection closes first or the deadline passes.
    Outcome Request(const std::shared_ptr<BusConnection>& c, BusFrame frame, std::chrono::milliseconds timeout);
    // Writes the frame and returns; `done` gets the outcome through the driver once the reply
    // comes, the connection closes or the deadline passes. The deadline stands still while this
    // process handles a send from that connection (a prompt over its capture record, say).
    void RequestAsync(const std::shared_ptr<BusConnection>& c, BusFrame frame, std::chrono::milliseconds timeout,
                      Done done);
    // Ends the requests nobody waits for whose deadline passed; milliseconds until the next
    // deadline, -1 when none runs.
    int Expire();
    // A reply frame arrived on a connection.
    void Answered(std::uint32_t connection, BusFrame&& reply);
    // Every request waiting on that connection ends with result 0.
    void ConnectionClosed(std::uint32_t connection);
    // This process starts or ends handling a send from a peer.
    void HandlingSend(std::uint32_t connection, bool begins);

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        std::uint32_t conn = 0;
        bool done = false;
        std::int64_t result = 0;
        std::string payload;
        WindowHandle handle;
        // Only for requests nobody waits for.
        Done then;
        std::chrono::milliseconds timeout{0};
        Clock::time_point deadline;
    };

    std::uint32_t NextSeq();
    void Finish(std::map<std::uint32_t, Pending>::iterator it, bool ok);

    Driver& driver_;
    std::map<std::uint32_t, Pending> pending_;
    std::map<std::uint32_t, int> handling_;  // connection: sends from it being handled now
    std::uint32_t nextSeq_ = 1;
    std::uint64_t nestedSends_ = 0;
};

}  // namespace xyf
