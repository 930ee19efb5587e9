/*
 * Runs the bus on a GLib source: Pump accepts peers, reads each ready connection, handles its
 * frames, and then runs the queued posts. Outgoing messages go through RouteTo, which picks a
 * handler in this process or a connection, and through the rules before anything is delivered or
 * written. Sends run their handler as the frame is handled and are answered by a reply frame,
 * while posts wait in a queue shared with the outcomes of asynchronous sends. Handlers may run the
 * loop again, so connections are held by shared pointer and closed ones are dropped only in Reap.
 */
#include "platform/BusImpl.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace xyf {

// GLib allocates this whole struct but handles it as a GSource, so base must stay the first
// member.
struct BusSource {
    GSource base;
    Bus::Impl* impl;
};

namespace {

// Runs before the loop sleeps, which makes it the last chance to send held posts; without the
// flush they could sit there until some other event.
gboolean SourcePrepare(GSource* s, gint* timeout) {
    auto* impl = reinterpret_cast<BusSource*>(s)->impl;
    impl->FlushHeld();
    // The next deadline of a send nobody waits for wakes the loop.
    *timeout = impl->wait.Expire();
    return impl->Ready();
}

// Deadlines are checked again because time has passed in the poll since SourcePrepare.
gboolean SourceCheck(GSource* s) {
    auto* impl = reinterpret_cast<BusSource*>(s)->impl;
    impl->wait.Expire();
    if (impl->Ready()) return TRUE;
    if (impl->listenTag && g_source_query_unix_fd(s, impl->listenTag)) return TRUE;
    for (auto& [id, c] : impl->conns)
        if (c->Tag() && g_source_query_unix_fd(s, c->Tag())) return TRUE;
    return FALSE;
}

gboolean SourceDispatch(GSource* s, GSourceFunc, gpointer) {
    reinterpret_cast<BusSource*>(s)->impl->Pump(true);
    return G_SOURCE_CONTINUE;
}

// The null finalize entry means the source does not own impl; ~Impl destroys the source instead.
GSourceFuncs kSourceFuncs = {SourcePrepare, SourceCheck, SourceDispatch, nullptr, nullptr, nullptr};

// A message to a window of another process, as it goes on the wire.
BusFrame MessageFrame(std::uint8_t type, std::uint32_t target, std::uint32_t gen, std::uint32_t msg,
                      std::uint64_t wParam, std::int64_t lParam, std::string_view payload) {
    BusFrame f;
    f.type = type;
    f.target = target;
    f.gen = gen;
    f.msg = msg;
    f.wParam = wParam;
    f.lParam = lParam;
    f.payload.assign(payload);
    return f;
}

}  // namespace

Bus::Impl::Impl(Bus* owner, bool isHub, GMainContext* mainContext, BusOptions busOptions)
    : self(owner), hub(isHub), context(mainContext), options(busOptions) {
    source = g_source_new(&kSourceFuncs, sizeof(BusSource));
    reinterpret_cast<BusSource*>(source)->impl = this;
    // A modal loop inside a handler must keep the bus running.
    g_source_set_can_recurse(source, TRUE);
    g_source_attach(source, context);
}

// Held posts go out first, while the sockets are still open. Abandon is used rather than Close
// because the closing callback would call back into this object as it is being destroyed.
Bus::Impl::~Impl() {
    FlushHeld();
    for (auto& [id, c] : conns) c->Abandon();
    if (listenFd >= 0) ::close(listenFd);
    g_source_destroy(source);
    g_source_unref(source);
}

// Ids start at 1, so no connection has the id 0 that the registry uses for windows of the hub
// process itself.
std::shared_ptr<BusConnection> Bus::Impl::AddConn(int fd, pid_t pid) {
    auto c = std::make_shared<BusConnection>(nextConn++, fd, pid, source, options.maxPendingOutput,
                                             [this](BusConnection& closed) { Closed(closed); });
    conns[c->Id()] = c;
    return c;
}

// Runs inside BusConnection::Close, often with that connection's methods or a loop over conns
// still on the stack. It therefore only marks the work, and the wakeup brings the loop round to
// Reap.
void Bus::Impl::Closed(BusConnection& c) {
    if (hub) registry.DropOwner(c.Id());
    wait.ConnectionClosed(c.Id());
    needReap = true;
    if (context) g_main_context_wakeup(context);
}

// Ids are collected first, since erasing would break the loop over conns, and the owner is told
// last, when conns no longer holds them. needReap is cleared up front so that a close during a
// callback asks for another round.
void Bus::Impl::Reap() {
    if (!needReap) return;
    needReap = false;
    std::vector<std::uint32_t> gone;
    for (auto& [id, c] : conns)
        if (c->Closed() && !c->reaped) {
            c->reaped = true;
            gone.push_back(id);
        }
    for (auto id : gone) conns.erase(id);
    for (auto id : gone) {
        if (hub) {
            if (self->onPeerGone) self->onPeerGone(id);
        } else if (self->onDisconnected) {
            self->onDisconnected();
        }
    }
}

// A client's first connection gets id 1 and is taken to be the one to the hub.
std::shared_ptr<BusConnection> Bus::Impl::HubConn() {
    auto it = conns.find(1);
    return it == conns.end() ? nullptr : it->second;
}

// anyHeld lets FlushHeld skip the walk over the connections when nothing was held.
bool Bus::Impl::Write(BusConnection& c, const BusFrame& f, bool hold) {
    bool ok = c.Write(f, hold);
    if (c.Held()) anyHeld = true;
    return ok;
}

void Bus::Impl::FlushHeld() {
    if (!anyHeld) return;
    anyHeld = false;
    for (auto& [id, c] : conns) c->FlushHeld();
}

void Bus::Impl::Process(const std::shared_ptr<BusConnection>& c) {
    while (auto f = c->TakeFrame(options.maxFrame)) Handle(c, std::move(*f));
}

void Bus::Impl::Handle(const std::shared_ptr<BusConnection>& c, BusFrame f) {
    switch (f.type) {
    case kFrameSend: {
        BusMessage m = Incoming(*c, f);
        std::string replyPayload;
        std::int64_t result = 0;
        bool deferred = false;
        wait.HandlingSend(c->Id(), true);
        // An unknown window or a refused message still gets a reply, with result 0, so that the
        // sender need not wait for its timeout.
        if (m.target && rules.Allows(m.msg, false, IncomingCrossing()))
            result = Deliver(std::move(m), &replyPayload, {c, f.seq}, &deferred);
        wait.HandlingSend(c->Id(), false);
        if (deferred) break;  // its handler answers later
        BusFrame r;
        r.type = kFrameReply;
        r.seq = f.seq;
        r.lParam = result;
        r.payload = std::move(replyPayload);
        Write(*c, r, false);
        break;
    }
    case kFramePost: {
        BusMessage m = Incoming(*c, f);
        if (m.target && rules.Allows(m.msg, true, IncomingCrossing())) {
            m.posted = true;
            // Only queued here, so that it runs in arrival order with the posts made in this
            // process.
            posts.push_back({std::move(m), {}});
            if (context) g_main_context_wakeup(context);
        }
        break;
    }
    case kFrameReply:
        wait.Answered(c->Id(), std::move(f));
        break;
    case kFrameCall:
        if (!hub) {
            c->Close();
            break;
        }
        Write(*c, registry.AnswerCall(f, c->Id(), shellWindow), false);
        break;
    default:
        c->Close();  // not a frame of this bus
        break;
    }
}

namespace {

// A peer's send whose handler answers later; answered 0 when dropped unanswered.
class ReplyLater {
public:
    // Keeps only a weak reference, so an answer that is still owed does not keep a dropped
    // connection alive.
    ReplyLater(std::weak_ptr<BusConnection> conn, std::uint32_t seq) : conn_(std::move(conn)), seq_(seq) {}
    ~ReplyLater() { Answer(0); }
    ReplyLater(const ReplyLater&) = delete;
    ReplyLater& operator=(const ReplyLater&) = delete;

    void Answer(std::int64_t result) {
        if (answered_) return;
        answered_ = true;
        std::shared_ptr<BusConnection> c = conn_.lock();
        if (!c || c->Closed()) return;
        BusFrame r;
        r.type = kFrameReply;
        r.seq = seq_;
        r.lParam = result;
        c->Write(r, false);
    }

private:
    std::weak_ptr<BusConnection> conn_;
    std::uint32_t seq_;
    bool answered_ = false;
};

}  // namespace

// Nested deliveries push and pop in pairs, so back() is this call's own entry again once the
// handler returns. Exceptions from the handler are caught in local.Deliver, so the pop is reached.
std::int64_t Bus::Impl::Deliver(BusMessage m, std::string* replyPayload, Handling from, bool* deferred) {
    handling.push_back(std::move(from));
    const std::int64_t result = local.Deliver(std::move(m), replyPayload);
    if (deferred) *deferred = handling.back().deferred;
    handling.pop_back();
    return result;
}

// Gives an empty function when there is no peer to answer, as for posts and sends within this
// process, and on a second call for the same send. Dropping the last copy of the returned function
// unused answers 0.
DeferredReply Bus::Impl::DeferReply() {
    if (handling.empty() || !handling.back().conn || handling.back().deferred) return {};
    Handling& h = handling.back();
    h.deferred = true;
    auto later = std::make_shared<ReplyLater>(h.conn, h.seq);
    return [later](std::int64_t result) { later->Answer(result); };
}

BusMessage Bus::Impl::Incoming(const BusConnection& c, const BusFrame& f) {
    BusMessage m;
    m.msg = f.msg;
    m.wParam = f.wParam;
    m.lParam = f.lParam;
    m.payload = f.payload;
    m.connection = c.Id();
    // Live fills in the current generation. If the window is replaced before a queued post runs,
    // Deliver finds another generation and drops the message.
    m.target = local.Live({f.target, f.gen});
    return m;
}

// The hub looks up the owner, while a client sends whatever is not its own to the hub. The hub
// does not pass such frames on: Incoming finds no target for a window of another client, and a
// send is answered 0.
Bus::Impl::Route Bus::Impl::RouteTo(WindowHandle to) {
    Route r;
    if (!to) return r;
    if (hub) {
        const BusWindowRegistry::Entry* w = registry.Find(to);
        if (!w) return r;
        if (w->owner == 0) {
            r.local = true;
            return r;
        }
        auto ci = conns.find(w->owner);
        if (ci == conns.end()) return r;
        r.conn = ci->second;
        // The frame carries the registry's generation, not the caller's, which may be 0.
        r.gen = w->gen;
    } else if (local.Has(to.id)) {
        r.local = true;
    } else {
        r.conn = HubConn();
        r.gen = to.gen;
    }
    return r;
}

// A window of this process is run right here on the caller's stack, and timeout does not apply to
// it.
BusNestedWait::Outcome Bus::Impl::SendFrame(WindowHandle to, std::uint32_t msg, std::uint64_t wParam,
                                            std::int64_t lParam, std::string_view payload,
                                            std::chrono::milliseconds timeout) {
    Route route = RouteTo(to);
    if (!route.Reachable() || !rules.Allows(msg, false, route.Crossing(hub))) return {};
    if (route.local) {
        BusMessage m;
        m.target = to;
        m.msg = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        m.payload.assign(payload);
        BusNestedWait::Outcome out;
        out.result = Deliver(std::move(m), &out.payload, {}, nullptr);
        out.ok = true;
        return out;
    }
    return wait.Request(route.conn, MessageFrame(kFrameSend, to.id, route.gen, msg, wParam, lParam, payload), timeout);
}

bool Bus::Impl::PostFrame(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                          std::string_view payload) {
    Route route = RouteTo(to);
    if (!route.Reachable() || !rules.Allows(msg, true, route.Crossing(hub))) return false;
    if (route.local) {
        // Fixes the generation at posting time, so a handle with generation 0 cannot reach a later
        // window that reuses the id.
        WindowHandle live = local.Live(to);
        if (!live) return false;
        BusMessage m;
        m.target = live;
        m.msg = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        m.payload.assign(payload);
        m.posted = true;
        posts.push_back({std::move(m), {}});
        if (context) g_main_context_wakeup(context);
        return true;
    }
    // True means only that the frame was buffered or sent, not that the window exists or has
    // handled it.
    return Write(*route.conn, MessageFrame(kFramePost, to.id, route.gen, msg, wParam, lParam, payload), true);
}

void Bus::Impl::SendFrameAsync(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                               std::string_view payload, std::chrono::milliseconds timeout,
                               BusNestedWait::Done done) {
    Route route = RouteTo(to);
    // Unreachable windows and refused messages take this path too: SendFrame repeats the checks
    // and gives back an empty outcome.
    if (route.local || !route.Reachable() || !rules.Allows(msg, false, route.Crossing(hub))) {
        // A window of this process answers at once; the caller hears of it from the loop all the same.
        BusNestedWait::Outcome out = SendFrame(to, msg, wParam, lParam, payload, timeout);
        Complete([done = std::move(done), out = std::move(out)]() mutable { done(std::move(out)); });
        return;
    }
    wait.RequestAsync(route.conn, MessageFrame(kFrameSend, to.id, route.gen, msg, wParam, lParam, payload), timeout,
                      std::move(done));
}

void Bus::Impl::Complete(std::function<void()> call) {
    posts.push_back({{}, std::move(call)});
    if (context) g_main_context_wakeup(context);
}

BusNestedWait::Outcome Bus::Impl::Call(BusCallOp op, std::uint32_t target, std::uint32_t gen,
                                       std::uint64_t wParam) {
    BusFrame f;
    f.type = kFrameCall;
    f.msg = op;
    f.target = target;
    f.gen = gen;
    f.wParam = wParam;
    return wait.Request(HubConn(), std::move(f), options.sendTimeout);
}

// Ends only when accept4 fails, so listenFd must be non-blocking; otherwise the loop would hang
// once no peer is waiting.
void Bus::Impl::Accept() {
    for (;;) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        pid_t pid = 0;
        if (!peerCheck.Allowed(fd, pid)) {
            ::close(fd);
            continue;
        }
        AddConn(fd, pid);
    }
}

void Bus::Impl::DrainPosts() {
    while (!posts.empty()) {
        Queued q = std::move(posts.front());
        // Taken off before it runs, because a handler may drain or add posts itself. Posts added
        // meanwhile are run by this same loop.
        posts.pop_front();
        if (q.call) {
            // As a handler's: an exception stays here.
            try {
                q.call();
            } catch (...) {
            }
        } else
            Deliver(std::move(q.message), nullptr, {}, nullptr);
    }
}

// GLib knows descriptor states only during check and dispatch, so a call from elsewhere tries
// every connection; the reads do not block.
void Bus::Impl::Pump(bool fromSource) {
    wait.Expire();
    if (listenFd >= 0 && (!fromSource || g_source_query_unix_fd(source, listenTag))) Accept();
    std::vector<std::pair<std::shared_ptr<BusConnection>, GIOCondition>> ready;
    for (auto& [id, c] : conns) {
        if (c->Closed()) continue;
        GIOCondition cond = fromSource && c->Tag() ? g_source_query_unix_fd(source, c->Tag())
                                                   : static_cast<GIOCondition>(G_IO_IN | G_IO_OUT);
        // Frames already buffered count as ready even when the socket has nothing new. The shared
        // pointers in ready keep a connection valid if a nested Pump reaps it.
        if (cond || c->HasFrame()) ready.emplace_back(c, cond);
    }
    for (auto& [c, cond] : ready) {
        if (c->Closed()) continue;
        if (cond & (G_IO_IN | G_IO_HUP | G_IO_ERR)) c->Read();
        Process(c);
        if (!c->Closed() && c->HasOutput()) c->Flush();
    }
    Reap();
    DrainPosts();
    // Handlers of the posts may have closed further connections.
    Reap();
}

bool Bus::Impl::Ready() const {
    if (!posts.empty() || needReap) return true;
    for (auto& [id, c] : conns)
        if (c->HasFrame()) return true;
    return false;
}

}  // namespace xyf
