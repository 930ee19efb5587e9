/*
 * Gives the hub and its clients one interface over a shared Impl. For window ids, parents and the
 * shell window the hub reads its own registry and state, while a client asks the hub through Call.
 * Both sides keep the handlers of their own windows in a local table. Serve and Connect are the
 * ways to get a Bus, and the sending methods are thin layers over SendFrame, SendFrameAsync and
 * PostFrame.
 */
#include "platform/Bus.h"

#include "platform/BusImpl.h"
#include "platform/Utf8.h"
#include "protocol/Messages.h"

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace xyf {

Bus::Bus(bool hub, GMainContext* context, BusOptions options)
    : hub_(hub), impl_(std::make_unique<Impl>(this, hub, context, options)) {}

Bus::~Bus() = default;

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
        // An executable that cannot be resolved means no hub at all, rather than one that accepts
        // peers without the check.
        if (!check) return nullptr;
        d.peerCheck = *check;
    }
    return bus;
}

std::unique_ptr<Bus> Bus::Connect(const std::string& socketPath, GMainContext* context, BusOptions options) {
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // The path needs room for its null byte: with Linux's 108-byte sun_path, the longest accepted
    // path has 107 characters.
    if (socketPath.size() >= sizeof addr.sun_path) return nullptr;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // The socket still blocks here, so connect may wait for the hub; it becomes non-blocking only
    // once the connection is up and the peer has been checked.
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
    // A client has the one connection that Connect added, looked up here as number 1.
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
    // The handler is stored only for a window that got its id; a refused id leaves h empty and the
    // handler is dropped.
    if (h) impl_->local.Add(h, std::move(handler));
    return h;
}

void Bus::DestroyWindow(WindowHandle window) {
    // A window without a local entry ends here, so a process cannot destroy another's window this
    // way. The generation sent to the hub is the one from the table, since the caller's handle may
    // carry 0.
    std::optional<std::uint32_t> gen = impl_->local.Remove(window);
    if (!gen) return;
    if (hub_) {
        impl_->registry.Erase(window.id);
        // Otherwise ShellWindow() would go on handing out a window that no longer exists.
        if (impl_->shellWindow.id == window.id) impl_->shellWindow = {};
    } else {
        impl_->Call(kCallDestroy, window.id, *gen, 0);
    }
}

void Bus::SetHandler(WindowHandle window, BusHandler handler) { impl_->local.SetHandler(window, std::move(handler)); }

bool Bus::IsWindow(WindowHandle window) {
    if (!window) return false;
    if (hub_) return impl_->registry.Find(window) != nullptr;
    // An id in the local table is settled without asking the hub; any other id costs a round trip.
    if (impl_->local.Has(window.id)) return static_cast<bool>(impl_->local.Live(window));
    return impl_->Call(kCallExists, window.id, window.gen, 0).result == 1;
}

std::int64_t Bus::Send(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                       std::string_view payload, std::optional<std::chrono::milliseconds> timeout) {
    // A result of 0 may be the handler's answer or a send that failed; TrySend tells the two apart
    // through ok.
    return impl_->SendFrame(to, msg, wParam, lParam, payload, timeout.value_or(impl_->options.sendTimeout)).result;
}

std::optional<std::int64_t> Bus::TrySend(WindowHandle to, std::uint32_t msg, std::uint64_t wParam,
                                         std::int64_t lParam, std::chrono::milliseconds timeout) {
    BusNestedWait::Outcome out = impl_->SendFrame(to, msg, wParam, lParam, {}, timeout);
    if (!out.ok) return std::nullopt;
    return out.result;
}

void Bus::SendAsync(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                    std::string_view payload, std::chrono::milliseconds timeout, SendDone done) {
    impl_->SendFrameAsync(to, msg, wParam, lParam, payload, timeout,
                          [done = std::move(done)](BusNestedWait::Outcome out) {
                              // An empty done is allowed: the outcome is then ignored.
                              if (done) done(SendOutcome{out.ok, out.result, std::move(out.payload)});
                          });
}

bool Bus::Post(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
               std::string_view payload) {
    return impl_->PostFrame(to, msg, wParam, lParam, payload);
}

DeferredReply Bus::DeferReply() { return impl_->DeferReply(); }

bool Bus::SetWindowText(WindowHandle window, std::string_view text) {
    // False covers both a send without an answer and a handler that returned 0.
    return Send(window, WM_SETTEXT, 0, 0, text) != 0;
}

std::string Bus::GetWindowText(WindowHandle window, std::size_t maxChars) {
    // WM_GETTEXT counts the terminating null in its limit, so 10 wanted characters are asked for
    // as 11.
    auto r = impl_->SendFrame(window, WM_GETTEXT, maxChars + 1, 0, {}, impl_->options.sendTimeout);
    // A peer may answer with more than asked for: the cut still ends on a character.
    if (r.payload.size() > maxChars) r.payload.resize(Utf8Prefix(r.payload, maxChars).size());
    return r.payload;
}

std::int64_t Bus::SendCopyData(WindowHandle to, WindowHandle from, std::int64_t tag, std::string_view data,
                               std::optional<std::chrono::milliseconds> timeout) {
    // Only the sender's id travels, not its generation; a hub can check it against the connection
    // with OwnedWindow.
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
    // On a client this does nothing.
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
