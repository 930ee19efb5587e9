#include "platform/Bus.h"

#include "protocol/Messages.h"

#include <glib-unix.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace xyf {
namespace {

using Clock = std::chrono::steady_clock;

// Frame: u32 body length, then the body: a fixed header and the payload.
constexpr std::size_t kHeader = 40;

enum FrameType : std::uint8_t { kSend = 1, kPost = 2, kReply = 3, kCall = 4 };
// Requests a client makes to the hub itself.
enum CallOp : std::uint32_t { kCallCreate = 1, kCallDestroy = 2, kCallParent = 3, kCallShell = 4, kCallExists = 5 };

// Ids the hub hands out come from a range X11 never uses (X ids have the top three bits clear).
constexpr std::uint32_t kFirstAllocatedId = 0x40000000;

struct Frame {
    std::uint8_t type = 0;
    std::uint32_t seq = 0;
    std::uint32_t target = 0;
    std::uint32_t gen = 0;
    std::uint32_t msg = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::string payload;
};

template <typename T>
void Put(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

template <typename T>
T Get(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

void Encode(std::string& out, const Frame& f) {
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(kHeader + f.payload.size()));
    Put<std::uint8_t>(out, f.type);
    out.append(3, '\0');
    Put(out, f.seq);
    Put(out, f.target);
    Put(out, f.gen);
    Put(out, f.msg);
    Put<std::uint32_t>(out, 0);
    Put(out, f.wParam);
    Put(out, f.lParam);
    out.append(f.payload);
}

Frame Decode(const char* p, std::size_t len) {
    Frame f;
    f.type = Get<std::uint8_t>(p);
    f.seq = Get<std::uint32_t>(p + 4);
    f.target = Get<std::uint32_t>(p + 8);
    f.gen = Get<std::uint32_t>(p + 12);
    f.msg = Get<std::uint32_t>(p + 16);
    f.wParam = Get<std::uint64_t>(p + 24);
    f.lParam = Get<std::int64_t>(p + 32);
    f.payload.assign(p + kHeader, len - kHeader);
    return f;
}

bool SameFile(const char* path, dev_t dev, ino_t ino) {
    struct stat st {};
    // stat follows /proc/PID/exe to the running image, even when its file was deleted.
    return ::stat(path, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

}  // namespace

struct Conn {
    std::uint32_t id = 0;
    int fd = -1;
    pid_t pid = 0;
    gpointer tag = nullptr;
    std::string in;
    std::size_t inPos = 0;
    std::string out;
    std::size_t outPos = 0;
    bool closed = false;
    bool reaped = false;
    bool held = false;  // posts written to `out` but not yet sent
};

struct LocalWindow {
    std::uint32_t gen = 0;
    std::string text;
    std::shared_ptr<BusHandler> handler;
};

struct HubWindow {
    std::uint32_t gen = 0;
    std::uint32_t owner = 0;  // connection id; 0 = the hub's own process
    std::uint32_t parent = 0;
};

struct Pending {
    std::uint32_t conn = 0;
    bool done = false;
    std::int64_t result = 0;
    std::string payload;
    WindowHandle handle;
};

struct BusSource {
    GSource base;
    Bus::Impl* impl;
};

struct Bus::Impl {
    Bus* self = nullptr;
    bool hub = false;
    GMainContext* context = nullptr;
    BusOptions options;
    GSource* source = nullptr;

    int listenFd = -1;
    gpointer listenTag = nullptr;
    bool checkExe = false;
    dev_t exeDev = 0;
    ino_t exeIno = 0;

    std::map<std::uint32_t, std::shared_ptr<Conn>> conns;
    std::uint32_t nextConn = 1;
    std::map<std::uint32_t, LocalWindow> local;
    std::map<std::uint32_t, HubWindow> registry;
    std::uint32_t nextAllocId = kFirstAllocatedId;
    std::uint32_t nextGen = 1;
    WindowHandle shellWindow;

    std::map<std::uint32_t, Pending> pending;
    std::uint32_t nextSeq = 1;
    std::deque<BusMessage> posts;
    std::uint64_t nestedSends = 0;
    bool needReap = false;
    bool anyHeld = false;
    static constexpr std::size_t kHoldBytes = 32u << 10;

    // ---- connections ----

    std::shared_ptr<Conn> AddConn(int fd, pid_t pid) {
        auto c = std::make_shared<Conn>();
        c->id = nextConn++;
        c->fd = fd;
        c->pid = pid;
        c->tag = g_source_add_unix_fd(source, fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
        conns[c->id] = c;
        return c;
    }

    void CloseConn(Conn& c) {
        if (c.closed) return;
        c.closed = true;
        if (c.tag) g_source_remove_unix_fd(source, c.tag);
        c.tag = nullptr;
        ::close(c.fd);
        c.fd = -1;
        c.in.clear();
        c.inPos = 0;
        c.out.clear();
        c.outPos = 0;
        if (hub) {
            for (auto it = registry.begin(); it != registry.end();)
                it = it->second.owner == c.id ? registry.erase(it) : std::next(it);
        }
        for (auto& [seq, p] : pending)
            if (p.conn == c.id) p.done = true;  // result stays 0
        needReap = true;
        if (context) g_main_context_wakeup(context);
    }

    void Reap() {
        if (!needReap) return;
        needReap = false;
        std::vector<std::uint32_t> gone;
        for (auto& [id, c] : conns)
            if (c->closed && !c->reaped) {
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

    std::shared_ptr<Conn> HubConn() {
        auto it = conns.find(1);
        return it == conns.end() ? nullptr : it->second;
    }

    void WatchOutput(Conn& c, bool on) {
        if (!c.tag) return;
        int cond = G_IO_IN | G_IO_HUP | G_IO_ERR;
        if (on) cond |= G_IO_OUT;
        g_source_modify_unix_fd(source, c.tag, static_cast<GIOCondition>(cond));
    }

    void Flush(Conn& c) {
        while (!c.closed && c.outPos < c.out.size()) {
            ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                c.outPos += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                WatchOutput(c, true);
                return;
            } else {
                CloseConn(c);
                return;
            }
        }
        if (c.closed) return;
        c.out.clear();
        c.outPos = 0;
        WatchOutput(c, false);
    }

    // Posts may be held back and sent together, before this process next waits or polls;
    // everything else goes out at once (and takes held posts along, in order).
    bool Write(Conn& c, const Frame& f, bool hold = false) {
        if (c.closed) return false;
        if (c.out.size() - c.outPos > options.maxPendingOutput) {
            CloseConn(c);  // the peer reads nothing any more
            return false;
        }
        Encode(c.out, f);
        if (hold && c.out.size() - c.outPos < kHoldBytes) {
            c.held = true;
            anyHeld = true;
            return true;
        }
        c.held = false;
        Flush(c);
        return !c.closed;
    }

    void FlushHeld() {
        if (!anyHeld) return;
        anyHeld = false;
        for (auto& [id, c] : conns)
            if (c->held) {
                c->held = false;
                Flush(*c);
            }
    }

    void Read(Conn& c) {
        char buf[65536];
        std::size_t total = 0;
        while (!c.closed && total < (1u << 20)) {
            ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                c.in.append(buf, static_cast<std::size_t>(n));
                total += static_cast<std::size_t>(n);
                if (static_cast<std::size_t>(n) < sizeof buf) return;  // drained for now
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                CloseConn(c);
                return;
            }
        }
    }

    static bool HasFrame(const Conn& c) { return !c.closed && c.in.size() - c.inPos >= 4; }

    // Handles every complete frame buffered for a connection, in order. Handlers may nest
    // into this again; each frame is taken off the buffer before it is handled.
    void Process(const std::shared_ptr<Conn>& c) {
        while (!c->closed) {
            std::size_t avail = c->in.size() - c->inPos;
            if (avail < 4) break;
            auto len = Get<std::uint32_t>(c->in.data() + c->inPos);
            if (len < kHeader || len > options.maxFrame) {
                CloseConn(*c);
                break;
            }
            if (avail < 4 + std::size_t{len}) break;
            Frame f = Decode(c->in.data() + c->inPos + 4, len);
            c->inPos += 4 + std::size_t{len};
            if (c->inPos == c->in.size()) {
                c->in.clear();
                c->inPos = 0;
            } else if (c->inPos > (64u << 10)) {
                c->in.erase(0, c->inPos);
                c->inPos = 0;
            }
            Handle(c, std::move(f));
        }
    }

    void Handle(const std::shared_ptr<Conn>& c, Frame f) {
        switch (f.type) {
        case kSend: {
            BusMessage m = Incoming(*c, f);
            std::string replyPayload;
            std::int64_t result = 0;
            if (m.target) result = Dispatch(m, &replyPayload);
            ++nestedSends;
            Frame r;
            r.type = kReply;
            r.seq = f.seq;
            r.lParam = result;
            r.payload = std::move(replyPayload);
            Write(*c, r);
            break;
        }
        case kPost: {
            BusMessage m = Incoming(*c, f);
            if (m.target) {
                m.posted = true;
                posts.push_back(std::move(m));
                if (context) g_main_context_wakeup(context);
            }
            break;
        }
        case kReply: {
            auto it = pending.find(f.seq);
            if (it != pending.end() && it->second.conn == c->id && !it->second.done) {
                it->second.done = true;
                it->second.result = f.lParam;
                it->second.payload = std::move(f.payload);
                it->second.handle = {f.target, f.gen};
            }
            break;
        }
        case kCall:
            if (!hub) {
                CloseConn(*c);
                break;
            }
            AnswerCall(*c, f);
            break;
        default:
            CloseConn(*c);  // not a frame of this bus
            break;
        }
    }

    // The message a frame carries, addressed to a window of this process (empty target when
    // the frame names no such window).
    BusMessage Incoming(const Conn& c, const Frame& f) {
        BusMessage m;
        m.msg = f.msg;
        m.wParam = f.wParam;
        m.lParam = f.lParam;
        m.payload = f.payload;
        m.connection = c.id;
        auto it = local.find(f.target);
        if (it != local.end() && (f.gen == 0 || f.gen == it->second.gen)) m.target = {f.target, it->second.gen};
        return m;
    }

    void AnswerCall(Conn& c, const Frame& f) {
        Frame r;
        r.type = kReply;
        r.seq = f.seq;
        auto answerHandle = [&r](WindowHandle h) {
            r.target = h.id;
            r.gen = h.gen;
            r.lParam = h ? 1 : 0;
        };
        switch (f.msg) {
        case kCallCreate:
            answerHandle(Register(f.target, static_cast<std::uint32_t>(f.wParam), c.id));
            break;
        case kCallDestroy: {
            auto it = registry.find(f.target);
            if (it != registry.end() && it->second.owner == c.id && (f.gen == 0 || f.gen == it->second.gen)) {
                registry.erase(it);
                r.lParam = 1;
            }
            break;
        }
        case kCallParent:
            answerHandle(HubParent(f.target));
            break;
        case kCallShell:
            answerHandle(shellWindow);
            break;
        case kCallExists: {
            auto it = registry.find(f.target);
            r.lParam = it != registry.end() && (f.gen == 0 || f.gen == it->second.gen) ? 1 : 0;
            break;
        }
        default:
            break;  // unknown requests answer 0
        }
        Write(c, r);
    }

    WindowHandle Register(std::uint32_t wanted, std::uint32_t parent, std::uint32_t owner) {
        std::uint32_t id = wanted;
        if (id == 0) {
            if (nextAllocId == 0) return {};
            id = nextAllocId++;
        } else if (id >= kFirstAllocatedId || registry.count(id)) {
            return {};
        }
        std::uint32_t gen = nextGen++;
        if (nextGen == 0) nextGen = 1;
        registry[id] = {gen, owner, parent};
        return {id, gen};
    }

    WindowHandle HubParent(std::uint32_t id) {
        auto it = registry.find(id);
        if (it == registry.end()) return {};
        auto p = registry.find(it->second.parent);
        if (p == registry.end()) return {};
        return {p->first, p->second.gen};
    }

    // Runs a message on a window of this process.
    std::int64_t Dispatch(BusMessage m, std::string* replyPayload) {
        auto it = local.find(m.target.id);
        if (it == local.end() || (m.target.gen != 0 && m.target.gen != it->second.gen)) return 0;
        m.target.gen = it->second.gen;
        if (m.msg == WM_GETTEXT) {
            if (m.wParam == 0) return 0;
            std::size_t n = std::min<std::uint64_t>(it->second.text.size(), m.wParam - 1);
            if (replyPayload) *replyPayload = it->second.text.substr(0, n);
            return static_cast<std::int64_t>(n);
        }
        std::shared_ptr<BusHandler> handler = it->second.handler;
        if (m.msg == WM_SETTEXT) it->second.text = m.payload;
        std::int64_t result = 0;
        try {
            if (handler && *handler) result = (*handler)(m);
        } catch (...) {
            result = 0;  // a handler's failure stays inside its process
        }
        return m.msg == WM_SETTEXT ? 1 : result;
    }

    // ---- waiting ----

    struct Outcome {
        bool ok = false;
        std::int64_t result = 0;
        std::string payload;
        WindowHandle handle;
    };

    Outcome Request(const std::shared_ptr<Conn>& c, Frame f, std::chrono::milliseconds timeout) {
        Outcome out;
        if (!c || c->closed) return out;
        std::uint32_t seq = nextSeq++;
        if (nextSeq == 0) nextSeq = 1;
        f.seq = seq;
        pending[seq].conn = c->id;
        if (!Write(*c, f)) {
            pending.erase(seq);
            return out;
        }
        auto deadline = Clock::now() + timeout;
        std::uint64_t seen = nestedSends;
        std::vector<pollfd> fds;
        std::vector<std::shared_ptr<Conn>> watched;
        for (;;) {
            FlushHeld();
            // Frames already read but not yet handled (an outer handler was interrupted).
            bool buffered = false;
            for (auto& [id, other] : conns) buffered = buffered || HasFrame(*other);
            if (buffered)
                for (auto& [id, other] : std::map(conns))
                    if (HasFrame(*other)) Process(other);
            auto it = pending.find(seq);
            if (it->second.done) {
                out.ok = true;
                out.result = it->second.result;
                out.payload = std::move(it->second.payload);
                out.handle = it->second.handle;
                pending.erase(it);
                return out;
            }
            if (c->closed) break;
            if (nestedSends != seen) {
                // Time spent in our own nested handlers is not the peer's delay.
                seen = nestedSends;
                deadline = Clock::now() + timeout;
            }
            auto now = Clock::now();
            if (now >= deadline) break;
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            fds.clear();
            watched.clear();
            for (auto& [id, other] : conns) {
                if (other->closed) continue;
                short ev = POLLIN;
                if (other->outPos < other->out.size()) ev |= POLLOUT;
                fds.push_back({other->fd, ev, 0});
                watched.push_back(other);
            }
            int r = ::poll(fds.data(), fds.size(), static_cast<int>(wait));
            if (r < 0 && errno != EINTR) break;
            for (std::size_t i = 0; r > 0 && i < fds.size(); ++i) {
                if (watched[i]->closed) continue;
                if (fds[i].revents & POLLOUT) Flush(*watched[i]);
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    Read(*watched[i]);
                    Process(watched[i]);
                }
            }
        }
        pending.erase(seq);
        return out;
    }

    Outcome SendFrame(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                      std::string_view payload, std::chrono::milliseconds timeout) {
        Outcome out;
        if (!to) return out;
        std::shared_ptr<Conn> c;
        Frame f;
        f.type = kSend;
        f.target = to.id;
        f.gen = to.gen;
        f.msg = msg;
        f.wParam = wParam;
        f.lParam = lParam;
        f.payload.assign(payload);
        if (hub) {
            auto it = registry.find(to.id);
            if (it == registry.end() || (to.gen != 0 && to.gen != it->second.gen)) return out;
            if (it->second.owner == 0) return LocalSend(to, msg, wParam, lParam, payload);
            auto ci = conns.find(it->second.owner);
            if (ci == conns.end()) return out;
            c = ci->second;
            f.gen = it->second.gen;
        } else {
            if (local.count(to.id)) return LocalSend(to, msg, wParam, lParam, payload);
            c = HubConn();
        }
        return Request(c, std::move(f), timeout);
    }

    Outcome LocalSend(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                      std::string_view payload) {
        BusMessage m;
        m.target = to;
        m.msg = msg;
        m.wParam = wParam;
        m.lParam = lParam;
        m.payload.assign(payload);
        Outcome out;
        out.result = Dispatch(std::move(m), &out.payload);
        out.ok = true;
        return out;
    }

    Outcome Call(CallOp op, std::uint32_t target, std::uint32_t gen, std::uint64_t wParam) {
        Frame f;
        f.type = kCall;
        f.msg = op;
        f.target = target;
        f.gen = gen;
        f.wParam = wParam;
        return Request(HubConn(), std::move(f), options.sendTimeout);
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
            if (!PeerAllowed(fd, pid)) {
                ::close(fd);
                continue;
            }
            AddConn(fd, pid);
        }
    }

    bool PeerAllowed(int fd, pid_t& pid) const {
        ucred cred {};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
        if (cred.uid != ::geteuid()) return false;
        pid = cred.pid;
        if (!checkExe) return true;
        std::string exe = "/proc/" + std::to_string(cred.pid) + "/exe";
        return SameFile(exe.c_str(), exeDev, exeIno);
    }

    void DrainPosts() {
        while (!posts.empty()) {
            BusMessage m = std::move(posts.front());
            posts.pop_front();
            Dispatch(std::move(m), nullptr);
        }
    }

    // fromSource: called by the main context's dispatch, which knows which descriptors are ready.
    void Pump(bool fromSource) {
        if (listenFd >= 0 && (!fromSource || g_source_query_unix_fd(source, listenTag))) Accept();
        std::vector<std::pair<std::shared_ptr<Conn>, GIOCondition>> ready;
        for (auto& [id, c] : conns) {
            if (c->closed) continue;
            GIOCondition cond = fromSource && c->tag ? g_source_query_unix_fd(source, c->tag)
                                                     : static_cast<GIOCondition>(G_IO_IN | G_IO_OUT);
            if (cond || HasFrame(*c)) ready.emplace_back(c, cond);
        }
        for (auto& [c, cond] : ready) {
            if (c->closed) continue;
            if (cond & (G_IO_IN | G_IO_HUP | G_IO_ERR)) Read(*c);
            Process(c);
            if (!c->closed && c->outPos < c->out.size()) Flush(*c);
        }
        Reap();
        DrainPosts();
        Reap();
    }

    bool Ready() const {
        if (!posts.empty() || needReap) return true;
        for (auto& [id, c] : conns)
            if (HasFrame(*c)) return true;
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
        if (c->tag && g_source_query_unix_fd(s, c->tag)) return TRUE;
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
    for (auto& [id, c] : impl_->conns)
        if (!c->closed) {
            c->closed = true;
            ::close(c->fd);
        }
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
        struct stat st {};
        if (::stat(expectedExecutable.c_str(), &st) != 0) return nullptr;
        d.checkExe = true;
        d.exeDev = st.st_dev;
        d.exeIno = st.st_ino;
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
    ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::unique_ptr<Bus> bus(new Bus(false, context, options));
    bus->impl_->AddConn(fd, cred.pid);
    return bus;
}

bool Bus::Connected() const {
    if (hub_) return true;
    auto it = impl_->conns.find(1);
    return it != impl_->conns.end() && !it->second->closed;
}

WindowHandle Bus::CreateWindow(BusHandler handler, WindowHandle parent, std::uint32_t wantedId) {
    WindowHandle h;
    if (hub_) {
        h = impl_->Register(wantedId, parent.id, 0);
    } else {
        auto r = impl_->Call(kCallCreate, wantedId, 0, parent.id);
        if (r.result == 1) h = r.handle;
    }
    if (h) impl_->local[h.id] = LocalWindow{h.gen, {}, std::make_shared<BusHandler>(std::move(handler))};
    return h;
}

void Bus::DestroyWindow(WindowHandle window) {
    auto it = impl_->local.find(window.id);
    if (it == impl_->local.end() || (window.gen && window.gen != it->second.gen)) return;
    std::uint32_t gen = it->second.gen;
    impl_->local.erase(it);
    if (hub_) {
        impl_->registry.erase(window.id);
        if (impl_->shellWindow.id == window.id) impl_->shellWindow = {};
    } else {
        impl_->Call(kCallDestroy, window.id, gen, 0);
    }
}

void Bus::SetHandler(WindowHandle window, BusHandler handler) {
    auto it = impl_->local.find(window.id);
    if (it != impl_->local.end() && (!window.gen || window.gen == it->second.gen))
        it->second.handler = std::make_shared<BusHandler>(std::move(handler));
}

bool Bus::IsWindow(WindowHandle window) {
    if (!window) return false;
    if (hub_) {
        auto it = impl_->registry.find(window.id);
        return it != impl_->registry.end() && (!window.gen || window.gen == it->second.gen);
    }
    auto it = impl_->local.find(window.id);
    if (it != impl_->local.end()) return !window.gen || window.gen == it->second.gen;
    return impl_->Call(kCallExists, window.id, window.gen, 0).result == 1;
}

std::int64_t Bus::Send(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                       std::string_view payload, std::optional<std::chrono::milliseconds> timeout) {
    return impl_->SendFrame(to, msg, wParam, lParam, payload, timeout.value_or(impl_->options.sendTimeout)).result;
}

bool Bus::Post(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
               std::string_view payload) {
    if (!to) return false;
    BusMessage m;
    m.target = to;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.payload.assign(payload);
    m.posted = true;
    std::shared_ptr<Conn> c;
    Frame f;
    f.type = kPost;
    f.target = to.id;
    f.gen = to.gen;
    if (hub_) {
        auto it = impl_->registry.find(to.id);
        if (it == impl_->registry.end() || (to.gen && to.gen != it->second.gen)) return false;
        if (it->second.owner != 0) {
            auto ci = impl_->conns.find(it->second.owner);
            if (ci == impl_->conns.end()) return false;
            c = ci->second;
            f.gen = it->second.gen;
        }
    } else if (!impl_->local.count(to.id)) {
        c = impl_->HubConn();
        if (!c) return false;
    }
    if (!c) {
        auto it = impl_->local.find(to.id);
        if (it == impl_->local.end() || (to.gen && to.gen != it->second.gen)) return false;
        m.target.gen = it->second.gen;
        impl_->posts.push_back(std::move(m));
        if (impl_->context) g_main_context_wakeup(impl_->context);
        return true;
    }
    f.msg = msg;
    f.wParam = wParam;
    f.lParam = lParam;
    f.payload.assign(payload);
    return impl_->Write(*c, f, true);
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
    if (hub_) return impl_->HubParent(window.id);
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
    if (!hub_ || id == 0 || id > 0xFFFFFFFFu) return {};
    auto it = impl_->registry.find(static_cast<std::uint32_t>(id));
    if (it == impl_->registry.end() || it->second.owner != connection) return {};
    return {it->first, it->second.gen};
}

pid_t Bus::PeerPid(std::uint32_t connection) const {
    auto it = impl_->conns.find(connection);
    return it == impl_->conns.end() ? 0 : it->second->pid;
}

void Bus::Pump() {
    impl_->FlushHeld();
    impl_->Pump(false);
}

}  // namespace xyf
