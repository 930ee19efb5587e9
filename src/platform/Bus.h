#pragma once
#include <glib.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace xyf {

// A window on the bus. The id is what messages carry (for a browser control, its X11 id); the
// generation tells apart two windows that got the same id one after the other. A handle with
// generation 0 names whatever window has that id now.
struct WindowHandle {
    std::uint32_t id = 0;
    std::uint32_t gen = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const WindowHandle&) const = default;
};

// One message as its window's handler sees it.
struct BusMessage {
    WindowHandle target;
    std::uint32_t msg = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::string payload;          // WM_SETTEXT text, WM_COPYDATA bytes (tag in lParam)
    std::uint32_t connection = 0; // on the shell: the sending connection; 0 = this process
    bool posted = false;
};

using BusHandler = std::function<std::int64_t(const BusMessage&)>;

// What became of a send that nobody waited for.
struct SendOutcome {
    bool answered = false;  // false: the window is gone, its peer went away or the deadline passed
    std::int64_t result = 0;
    std::string payload;    // the text of a WM_GETTEXT answer
};
using SendDone = std::function<void(SendOutcome)>;
// The answer to a peer's send, given after its handler returned. The first call answers; a
// reply dropped without a call answers 0, so the peer never waits out its deadline for it.
using DeferredReply = std::function<void(std::int64_t result)>;

struct BusOptions {
    std::chrono::milliseconds sendTimeout{5000};
    std::size_t maxFrame = 1u << 20;       // largest frame body accepted from a peer
    std::size_t maxPendingOutput = 8u << 20; // a peer that reads nothing loses its connection
};

// The message bus between the shell (the hub, which serves the socket) and its tab hosts
// (clients, one connection each). Sends wait for their result; while a send waits, only
// incoming sends and its own reply are handled. Posts are handled from the main context in
// the order they arrived. Single-threaded: use it from the thread that owns the context.
class Bus {
public:
    // The hub over a listening socket (taken over). The hub accepts only peers of this user
    // whose executable is the same file as expectedExecutable (empty: any executable).
    static std::unique_ptr<Bus> Serve(int listenFd, const std::string& expectedExecutable,
                                      GMainContext* context, BusOptions options = {});
    // A client of the hub at socketPath, or nullptr when nobody of this user accepts there.
    static std::unique_ptr<Bus> Connect(const std::string& socketPath, GMainContext* context,
                                        BusOptions options = {});

    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    bool IsHub() const { return hub_; }
    // A client: its connection to the hub is still up.
    bool Connected() const;

    // Creates a window of this process. wantedId 0 lets the hub choose an id that is never
    // reused; a non-zero id (an X11 window id) is refused while another live window has it.
    // Returns an empty handle on failure.
    WindowHandle CreateWindow(BusHandler handler, WindowHandle parent = {}, std::uint32_t wantedId = 0);
    void DestroyWindow(WindowHandle window);
    void SetHandler(WindowHandle window, BusHandler handler);
    bool IsWindow(WindowHandle window);

    // Synchronous send. 0 at once for a window that is gone, 0 after the deadline.
    std::int64_t Send(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                      std::string_view payload = {},
                      std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // Like Send, but none when no answer came (the window is gone, its peer went away, the
    // deadline passed).
    std::optional<std::int64_t> TrySend(WindowHandle to, std::uint32_t msg, std::uint64_t wParam,
                                        std::int64_t lParam, std::chrono::milliseconds timeout);
    // Sends as Send does but returns at once; the peer sees the same message. `done` runs once,
    // later, from the main context (never while a Send waits), in turn with the posts. Time this
    // process spends handling a send from that peer does not count towards the deadline. What
    // is still pending when the bus ends is dropped.
    void SendAsync(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
                   std::string_view payload, std::chrono::milliseconds timeout, SendDone done);
    bool Post(WindowHandle to, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam,
              std::string_view payload = {});
    // Called by the handler of a send from another process: the handler's result no longer
    // answers it; the returned reply does, later. The peer meanwhile waits as for any send
    // (handling what is sent to it). Empty inside the handler of a post or of a send from this
    // process, which are answered by the handler's result as ever.
    DeferredReply DeferReply();
    bool SetWindowText(WindowHandle window, std::string_view text);
    // At most maxChars bytes; empty for a window that is gone.
    std::string GetWindowText(WindowHandle window, std::size_t maxChars);
    // WM_COPYDATA: wParam names the sender's window, lParam carries the data tag.
    std::int64_t SendCopyData(WindowHandle to, WindowHandle from, std::int64_t tag, std::string_view data,
                              std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    WindowHandle GetParent(WindowHandle window);
    // The hub's top-level window, the one a new instance identifies.
    WindowHandle ShellWindow();
    void SetShellWindow(WindowHandle window);  // hub only

    // Hub: the live window with this id when it belongs to that connection (0: this process),
    // else an empty handle. This is how a window named in a message is checked.
    WindowHandle OwnedWindow(std::uint32_t connection, std::uint64_t id) const;
    // Hub: process id of a connection's peer (0 when unknown).
    pid_t PeerPid(std::uint32_t connection) const;

    // Client: called once when the hub goes away. Hub: called when a peer's connection ends.
    std::function<void()> onDisconnected;
    std::function<void(std::uint32_t connection)> onPeerGone;

    // Handles whatever is ready without waiting (also done by the main context on its own).
    void Pump();

    struct Impl;

private:
    explicit Bus(bool hub, GMainContext* context, BusOptions options);
    bool hub_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace xyf
