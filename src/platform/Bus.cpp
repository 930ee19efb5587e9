#include "platform/Bus.h"

#include "platform/BusConnection.h"
#include "platform/BusFrameCodec.h"
#include "platform/BusLocalWindows.h"
#include "platform/BusMessageRules.h"
#include "platform/BusNestedWait.h"
#include "platform/BusPeerCheck.h"
#include "platform/BusWindowRegistry.h"
#include "protocol/Messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace xyf {
namespace {

// Requests a client makes to the hub itself.
enum CallOp : std::uint32_t { kCallCreate = 1, kCallDestroy = 2, kCallParent = 3, kCallShell = 4, kCallExists = 5 };

}  // namespace

struct BusSource {
    GSource base;
    Bus::Impl* impl;
};

struct Bus::Impl final : BusNestedWait::Driver {
    Bus* self = nullptr;
    bool hub = false;
    GMainContext* context = nullptr;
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
    std::deque<BusMessage> posts;
    bool needReap = false;
    bool anyHeld = false;

    // ---- connections ----

    std::shared_ptr<BusConnection> AddConn(int fd, pid_t pid) {
        auto c = std::make_shared<BusConnection>(nextConn++, fd, pid, source, options.maxPendingOutput,
                                                 [this](BusConnection& closed) { Closed(closed); });
        conns[c->Id()] = c;
        return c;
    }

    void Closed(BusConnection& c) {
        if (hub) registry.DropOwner(c.Id());
        wait.ConnectionClosed(c.Id());
        needReap = true;
        if (context) g_main_context_wakeup(context);
    }

    void Reap() {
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

    std::shared_ptr<BusConnection> HubConn() {
        auto it = conns.find(1);
        return it == conns.end() ? nullptr : it->second;
    }

    bool Write(BusConnection& c, const BusFrame& f, bool hold) {
        bool ok = c.Write(f, hold);
        if (c.Held()) anyHeld = true;
        return ok;
    }

    void FlushHeld() override {
        if (!anyHeld) return;
        anyHeld = false;
        for (auto& [id, c] : conns) c->FlushHeld();
    }

    BusConnections& Connections() override { return conns; }

    // Handlers may nest into this again; each frame is taken off the buffer before it is handled.
    void Process(const std::shared_ptr<BusConnection>& c) override {
        while (auto f = c->TakeFrame(options.maxFrame)) Handle(c, std::move(*f));
    }

    void Handle(const std::shared_ptr<BusConnection>& c, BusFrame f) {
        switch (f.type) {
        case kFrameSend: {
            BusMessage m = Incoming(*c, f);
            std::string replyPayload;
            std::int64_t result = 0;
            if (m.target && rules.Allows(m.msg, false, IncomingCrossing()))
                result = local.Deliver(std::move(m), &replyPayload);
            wait.SendAnswered();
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
                posts.push_back(std::move(m));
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
            AnswerCall(*c, f);
            break;
        default:
            c->Close();  // not a frame of this bus
            break;
        }
    }

    BusCrossing IncomingCrossing() const { return hub ? BusCrossing::ToShell : BusCrossing::ToHost; }

    // The message a frame carries, addressed to a window of this process (empty target when
    // the frame names no such window).
    BusMessage Incoming(const BusConnection& c, const BusFrame& f) {
        BusMessage m;
        m.msg = f.msg;
        m.wParam = f.wParam;
        m.lParam = f.lParam;
        m.payload = f.payload;
        m.connection = c.Id();
        m.target = local.Live({f.target, f.gen});
        return m;
    }

    void AnswerCall(BusConnection& c, const BusFrame& f) {
        BusFrame r;
        r.type = kFrameReply;
        r.seq = f.seq;
        auto answerHandle = [&r](WindowHandle h) {
            r.target = h.id;
            r.gen = h.gen;
            r.lParam = h ? 1 : 0;
        };
        switch (f.msg) {
        case kCallCreate:
            answerHandle(registry.Register(f.target, static_cast<std::uint32_t>(f.wParam), c.Id()));
            break;
        case kCallDestroy:
            r.lParam = registry.Unregister({f.target, f.gen}, c.Id()) ? 1 : 0;
            break;
        case kCallParent:
            answerHandle(registry.Parent(f.target));
            break;
        case kCallShell:
            answerHandle(shellWindow);
            break;
        case kCallExists:
            r.lParam = registry.Find({f.target, f.gen}) ? 1 : 0;
            break;
        default:
            break;  // unknown requests answer 0
        }
        Write(c, r, false);
    }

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

    Route RouteTo(WindowHandle to) {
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
            r.gen = w->gen;
        } else if (local.Has(to.id)) {
            r.local = true;
        } else {
            r.conn = HubConn();
            r.gen = to.gen;
        }
        return r;
    }

    BusNestedWait::Outcome SendFrame(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                                     std::string_view payload, std::chrono::milliseconds timeout) {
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
            out.result = local.Deliver(std::move(m), &out.payload);
            out.ok = true;
            return out;
        }
        BusFrame f;
        f.type = kFrameSend;
        f.target = to.id;
        f.gen = route.gen;
        f.msg = msg;
        f.wParam = wParam;
        f.lParam = lParam;
        f.payload.assign(payload);
        return wait.Request(route.conn, std::move(f), timeout);
    }

    bool PostFrame(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                   std::string_view payload) {
        Route route = RouteTo(to);
        if (!route.Reachable() || !rules.Allows(msg, true, route.Crossing(hub))) return false;
        if (route.local) {
            WindowHandle live = local.Live(to);
            if (!live) return false;
            BusMessage m;
            m.target = live;
            m.msg = msg;
            m.wParam = wParam;
            m.lParam = lParam;
            m.payload.assign(payload);
            m.posted = true;
            posts.push_back(std::move(m));
            if (context) g_main_context_wakeup(context);
            return true;
        }
        BusFrame f;
        f.type = kFramePost;
        f.target = to.id;
        f.gen = route.gen;
        f.msg = msg;
        f.wParam = wParam;
        f.lParam = lParam;
        f.payload.assign(payload);
        return Write(*route.conn, f, true);
    }

    BusNestedWait::Outcome Call(CallOp op, std::uint32_t target, std::uint32_t gen, std::uint64_t wParam) {
        BusFrame f;
        f.type = kFrameCall;
        f.msg = op;
        f.target = target;
        f.gen = gen;
        f.wParam = wParam;
        return wait.Request(HubConn(), std::move(f), options.sendTimeout);
    }

    // ---- main context ----

    void Accept() {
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

    void DrainPosts() {
        while (!posts.empty()) {
            BusMessage m = std::move(posts.front());
            posts.pop_front();
            local.Deliver(std::move(m), nullptr);
        }
    }

    // fromSource: called by the main context's dispatch, which knows which descriptors are ready.
    void Pump(bool fromSource) {
        if (listenFd >= 0 && (!fromSource || g_source_query_unix_fd(source, listenTag))) Accept();
        std::vector<std::pair<std::shared_ptr<BusConnection>, GIOCondition>> ready;
        for (auto& [id, c] : conns) {
            if (c->Closed()) continue;
            GIOCondition cond = fromSource && c->Tag() ? g_source_query_unix_fd(source, c->Tag())
                                                       : static_cast<GIOCondition>(G_IO_IN | G_IO_OUT);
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
        Reap();
    }

    bool Ready() const {
        if (!posts.empty() || needReap) return true;
        for (auto& [id, c] : conns)
            if (c->HasFrame()) return true;
        return false;
    }
};

namespace {

gboolean SourcePrepare(GSource* s, gint* timeout) {
    *timeout = -1;
    auto* impl = reinterpret_cast<BusSource*>(s)->impl;
    impl->FlushHeld();
    return impl->Ready();
}

gboolean SourceCheck(GSource* s) {
    auto* impl = reinterpret_cast<BusSource*>(s)->impl;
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

GSourceFuncs kSourceFuncs = {SourcePrepare, SourceCheck, SourceDispatch, nullptr, nullptr, nullptr};

}  // namespace

Bus::Bus(bool hub, GMainContext* context, BusOptions options) : hub_(hub), impl_(std::make_unique<Impl>()) {
    impl_->self = this;
    impl_->hub = hub;
    impl_->context = context;
    impl_->options = options;
    impl_->source = g_source_new(&kSourceFuncs, sizeof(BusSource));
    reinterpret_cast<BusSource*>(impl_->source)->impl = impl_.get();
    // A modal loop inside a handler must keep the bus running.
    g_source_set_can_recurse(impl_->source, TRUE);
    g_source_attach(impl_->source, context);
}

Bus::~Bus() {
    impl_->FlushHeld();
    for (auto& [id, c] : impl_->conns) c->Abandon();
    if (impl_->listenFd >= 0) ::close(impl_->listenFd);
    g_source_destroy(impl_->source);
    g_source_unref(impl_->source);
}

std::unique_ptr<Bus> Bus::Serve(int listenFd, const std::string& expectedExecutable, GMainContext* context,
                                BusOptions options) {
    std::unique_ptr<Bus> bus(new Bus(true, context, options));
    Impl& d = *bus->impl_;
    int flags = ::fcntl(listenFd, F_GETFL);
    ::fcntl(listenFd, F_SETFL, flags | O_NONBLOCK);
    d.listenFd = listenFd;
    d.listenTag = g_source_add_unix_fd(d.source, listenFd, G_IO_IN);
    if (!expectedExecutable.empty()) {
        auto check = BusPeerCheck::ForExecutable(expectedExecutable);
        if (!check) return nullptr;
        d.peerCheck = *check;
    }
    return bus;
}

std::unique_ptr<Bus> Bus::Connect(const std::string& socketPath, GMainContext* context, BusOptions options) {
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path) return nullptr;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return nullptr;
    }
    pid_t pid = 0;
    if (!BusPeerCheck::SameUser(fd, pid)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::unique_ptr<Bus> bus(new Bus(false, context, options));
    bus->impl_->AddConn(fd, pid);
    return bus;
}

bool Bus::Connected() const {
    if (hub_) return true;
    auto it = impl_->conns.find(1);
    return it != impl_->conns.end() && !it->second->Closed();
}

WindowHandle Bus::CreateWindow(BusHandler handler, WindowHandle parent, std::uint32_t wantedId) {
    WindowHandle h;
    if (hub_) {
        h = impl_->registry.Register(wantedId, parent.id, 0);
    } else {
        auto r = impl_->Call(kCallCreate, wantedId, 0, parent.id);
        if (r.result == 1) h = r.handle;
    }
    if (h) impl_->local.Add(h, std::move(handler));
    return h;
}

void Bus::DestroyWindow(WindowHandle window) {
    std::optional<std::uint32_t> gen = impl_->local.Remove(window);
    if (!gen) return;
    if (hub_) {
        impl_->registry.Erase(window.id);
        if (impl_->shellWindow.id == window.id) impl_->shellWindow = {};
    } else {
        impl_->Call(kCallDestroy, window.id, *gen, 0);
    }
}

void Bus::SetHandler(WindowHandle window, BusHandler handler) { impl_->local.SetHandler(window, std::move(handler)); }

bool Bus::IsWindow(WindowHandle window) {
    if (!window) return false;
    if (hub_) return impl_->registry.Find(window) != nullptr;
    if (impl_->local.Has(window.id)) return static_cast<bool>(impl_->local.Live(window));
    return impl_->Call(kCallExists, window.id, window.gen, 0).result == 1;
}

std::int64_t Bus::Send(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                       std::string_view payload, std::optional<std::chrono::milliseconds> timeout) {
    return impl_->SendFrame(to, msg, wParam, lParam, payload, timeout.value_or(impl_->options.sendTimeout)).result;
}

bool Bus::Post(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
               std::string_view payload) {
    return impl_->PostFrame(to, msg, wParam, lParam, payload);
}

bool Bus::SetWindowText(WindowHandle window, std::string_view text) {
    return Send(window, WM_SETTEXT, 0, 0, text) != 0;
}

std::string Bus::GetWindowText(WindowHandle window, std::size_t maxChars) {
    auto r = impl_->SendFrame(window, WM_GETTEXT, maxChars + 1, 0, {}, impl_->options.sendTimeout);
    if (r.payload.size() > maxChars) r.payload.resize(maxChars);
    return r.payload;
}

std::int64_t Bus::SendCopyData(WindowHandle to, WindowHandle from, std::int64_t tag, std::string_view data,
                               std::optional<std::chrono::milliseconds> timeout) {
    return Send(to, WM_COPYDATA, from.id, tag, data, timeout);
}

WindowHandle Bus::GetParent(WindowHandle window) {
    if (!window) return {};
    if (hub_) return impl_->registry.Parent(window.id);
    auto r = impl_->Call(kCallParent, window.id, window.gen, 0);
    return r.result == 1 ? r.handle : WindowHandle{};
}

WindowHandle Bus::ShellWindow() {
    if (hub_) return impl_->shellWindow;
    auto r = impl_->Call(kCallShell, 0, 0, 0);
    return r.result == 1 ? r.handle : WindowHandle{};
}

void Bus::SetShellWindow(WindowHandle window) {
    if (hub_) impl_->shellWindow = window;
}

WindowHandle Bus::OwnedWindow(std::uint32_t connection, std::uint64_t id) const {
    if (!hub_) return {};
    return impl_->registry.Owned(connection, id);
}

pid_t Bus::PeerPid(std::uint32_t connection) const {
    auto it = impl_->conns.find(connection);
    return it == impl_->conns.end() ? 0 : it->second->Pid();
}

void Bus::Pump() {
    impl_->FlushHeld();
    impl_->Pump(false);
}

}  // namespace xyf
