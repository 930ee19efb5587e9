#pragma once
#include "platform/Bus.h"
#include "platform/BusConnection.h"
#include "platform/BusFrameCodec.h"
#include "platform/BusLocalWindows.h"
#include "platform/BusMessageRules.h"
#include "platform/BusNestedWait.h"
#include "platform/BusPeerCheck.h"
#include "platform/BusWindowRegistry.h"

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace xyf {

// What the Bus facade runs on: its connections, the frames they carry to windows of this
// process, where messages go, and the main-context source that keeps it all moving.
struct Bus::Impl final : BusNestedWait::Driver {
    Impl(Bus* owner, bool isHub, GMainContext* mainContext, BusOptions busOptions);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Bus* self;
    bool hub;
    GMainContext* context;
    BusOptions options;
    GSource* source = nullptr;

    int listenFd = -1;
    gpointer listenTag = nullptr;
    BusPeerCheck peerCheck;

    BusConnections conns;
    std::uint32_t nextConn = 1;
    BusLocalWindows local;
    BusWindowRegistry registry;  // hub only
    WindowHandle shellWindow;

    BusNestedWait wait{*this};
    BusMessageRules rules;
    // Posted messages, and the outcomes of sends nobody waits for, in arrival order.
    struct Queued {
        BusMessage message;
        std::function<void()> call;  // set for an outcome
    };
    std::deque<Queued> posts;
    bool needReap = false;
    bool anyHeld = false;

    // ---- connections ----

    std::shared_ptr<BusConnection> AddConn(int fd, pid_t pid);
    void Closed(BusConnection& c);
    // Drops closed connections and tells the owner, outside of any handler's frame.
    void Reap();
    std::shared_ptr<BusConnection> HubConn();
    bool Write(BusConnection& c, const BusFrame& f, bool hold);
    void FlushHeld() override;
    BusConnections& Connections() override { return conns; }
    void Complete(std::function<void()> call) override;

    // ---- frames to windows of this process ----

    // Handlers may nest into this again; each frame is taken off the buffer before it is handled.
    void Process(const std::shared_ptr<BusConnection>& c) override;
    void Handle(const std::shared_ptr<BusConnection>& c, BusFrame f);
    BusCrossing IncomingCrossing() const { return hub ? BusCrossing::ToShell : BusCrossing::ToHost; }
    // The message a frame carries, addressed to a window of this process (empty target when
    // the frame names no such window).
    BusMessage Incoming(const BusConnection& c, const BusFrame& f);

    // Whom the message being handled came from, innermost last: a peer's send (conn set)
    // can be answered later instead of by its handler's result.
    struct Handling {
        std::shared_ptr<BusConnection> conn;
        std::uint32_t seq = 0;
        bool deferred = false;
    };
    std::vector<Handling> handling;
    // Delivers to a window of this process, with what it is handling known meanwhile.
    // deferred: whether the handler took the answer on itself (DeferReply).
    std::int64_t Deliver(BusMessage m, std::string* replyPayload, Handling from, bool* deferred);
    DeferredReply DeferReply();

    // ---- routing ----

    // Where a message to a window goes: to this process, over a connection, or nowhere (the
    // window is gone). gen is what the frame carries.
    struct Route {
        bool local = false;
        std::shared_ptr<BusConnection> conn;
        std::uint32_t gen = 0;

        bool Reachable() const { return local || conn; }
        BusCrossing Crossing(bool hub) const {
            if (local) return BusCrossing::InProcess;
            return hub ? BusCrossing::ToHost : BusCrossing::ToShell;
        }
    };

    Route RouteTo(WindowHandle to);
    BusNestedWait::Outcome SendFrame(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                                     std::string_view payload, std::chrono::milliseconds timeout);
    bool PostFrame(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                   std::string_view payload);
    void SendFrameAsync(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                        std::string_view payload, std::chrono::milliseconds timeout, BusNestedWait::Done done);
    // A request to the hub itself (client only).
    BusNestedWait::Outcome Call(BusCallOp op, std::uint32_t target, std::uint32_t gen, std::uint64_t wParam);

    // ---- main context ----

    void Accept();
    void DrainPosts();
    // fromSource: called by the main context's dispatch, which knows which descriptors are ready.
    void Pump(bool fromSource);
    bool Ready() const;
};

}  // namespace xyf
