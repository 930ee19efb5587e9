/*
 * Checks which messages may cross the bus between the shell and its hosts, first against the bare
 * rules and then over live sockets. A message is judged by its number, by whether it is sent or
 * posted, and by its crossing. The live tests put a real Bus at one end and hand-made frames at
 * the other, because a Bus would refuse to send the forbidden ones itself. Once connected, both
 * ends run on the test's single thread, so the hand-made end must never block while it waits for a
 * frame.
 */
#include "platform/BusFrameCodec.h"
#include "platform/BusMessageRules.h"
#include "platform/BusRawFrames.h"
#include "platform/BusTestSupport.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <optional>
#include <thread>

namespace xyf::test {
namespace {

using Verdict = BusMessageRules::Verdict;
constexpr std::uint32_t kPrivate = 0x9000;  // a number the table does not declare

// The bus's warnings, collected while this lives.
class BusWarnings {
public:
    // GLib keeps this pointer as the handler's user data, so the object has to stay where it is
    // until the destructor removes the handler.
    BusWarnings() { id_ = g_log_set_handler("xyf-bus", G_LOG_LEVEL_WARNING, &Collect, this); }
    ~BusWarnings() { g_log_remove_handler("xyf-bus", id_); }
    std::size_t Naming(const std::string& name) const {
        std::size_t n = 0;
        // A match at position 0 means the text starts with the name. The added space keeps a name
        // from matching a longer one that merely begins with it.
        for (const auto& t : texts) n += t.rfind(name + " ", 0) == 0;
        return n;
    }
    std::vector<std::string> texts;

private:
    static void Collect(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
        static_cast<BusWarnings*>(self)->texts.push_back(message);
    }
    guint id_ = 0;
};

// Builds a frame without a payload. The posts below pass 0 as seq because no reply comes back to
// be matched with them; calls and sends pass a number of their own.
BusFrame Make(std::uint8_t type, std::uint32_t seq, WindowHandle target, std::uint32_t msg, std::uint64_t wParam = 0,
              std::int64_t lParam = 0) {
    BusFrame f;
    f.type = type;
    f.seq = seq;
    f.target = target.id;
    f.gen = target.gen;
    f.msg = msg;
    f.wParam = wParam;
    f.lParam = lParam;
    return f;
}

// A peer that is not a Bus: frames written and read by hand while the main context runs.
class RawPeer {
public:
    // Takes over the descriptor and closes it at the end.
    explicit RawPeer(int fd) : fd_(fd) {}
    ~RawPeer() { ::close(fd_); }
    void Write(const BusFrame& f) {
        std::string bytes;
        BusFrameCodec::Encode(bytes, f);
        // With MSG_NOSIGNAL a closed connection shows up as a failed expectation here instead of a
        // SIGPIPE that ends the whole test program.
        EXPECT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Gives the next frame in stream order, or nothing after 5 s. The receive must not wait, since
    // the Bus that is to answer needs this same thread to run its main context.
    std::optional<BusFrame> Next() {
        BusFrame f;
        std::size_t size = 0;
        bool got = RunUntil([&] {
            char buf[4096];
            ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) in_.append(buf, static_cast<std::size_t>(n));
            // The buffer is scanned even when nothing new was received, as one earlier receive may
            // have brought several frames.
            return BusFrameCodec::Next(in_, 0, 1u << 20, f, size) == BusFrameCodec::Scan::Complete;
        }, 5s);
        if (!got) return std::nullopt;
        // Only the decoded frame goes; bytes after it belong to the next call.
        in_.erase(0, size);
        return f;
    }

private:
    int fd_;
    std::string in_;
};

// Rows against the direction use a mode the message allows, and rows against the mode use a
// direction it allows, so each refusal has a single cause. Which verdict wins when both are wrong
// is left open here.
TEST(BusMessageRulesTest, TheTableDecidesWhichWayAndHowEachMessageTravels) {
    using enum BusCrossing;
    struct Case {
        const char* what;
        std::uint32_t msg;
        bool posted;
        BusCrossing crossing;
        Verdict verdict;
    } cases[] = {
        // Every way the shell, its hosts and a new instance use a message across the bus.
        {"identify", WM_SHELL_IDENTIFY, false, ToShell, Verdict::Allowed},
        {"raise", WM_SHELL_RAISE, false, ToShell, Verdict::Allowed},
        {"query", WM_HOST_QUERY, false, ToShell, Verdict::Allowed},
        {"register", WM_HOST_REGISTER, false, ToShell, Verdict::Allowed},
        {"titles", WM_HOST_TITLES, false, ToShell, Verdict::Allowed},
        {"back state", WM_HOST_BACK_STATE, true, ToShell, Verdict::Allowed},
        {"forward state", WM_HOST_FORWARD_STATE, true, ToShell, Verdict::Allowed},
        {"progress", WM_HOST_PROGRESS, true, ToShell, Verdict::Allowed},
        {"key handed over", WM_HOST_SHELL_KEY, true, ToShell, Verdict::Allowed},
        {"captured account", WM_COPYDATA, false, ToShell, Verdict::Allowed},
        {"status text", WM_SETTEXT, false, ToShell, Verdict::Allowed},
        {"status repaint", WM_ERASEBKGND, false, ToShell, Verdict::Allowed},
        {"command sent", WM_HOST_COMMAND, false, ToHost, Verdict::Allowed},
        {"command posted", WM_HOST_COMMAND, true, ToHost, Verdict::Allowed},
        {"duplicate", WM_HOST_DUPLICATE, false, ToHost, Verdict::Allowed},
        {"close", WM_CLOSE, false, ToHost, Verdict::Allowed},
        {"registration reply", WM_SETTEXT, false, ToHost, Verdict::Allowed},
        {"host title read", WM_GETTEXT, false, ToHost, Verdict::Allowed},
        // Inside one process any direction: the shell's own controls, a host's own text.
        {"query in process", WM_HOST_QUERY, false, InProcess, Verdict::Allowed},
        {"progress in process", WM_HOST_PROGRESS, true, InProcess, Verdict::Allowed},
        {"own text read", WM_GETTEXT, false, InProcess, Verdict::Allowed},
        {"tray in process", WM_TRAY_NOTIFY, true, InProcess, Verdict::Allowed},
        // Numbers the table does not declare.
        {"private send", kPrivate, false, ToShell, Verdict::Allowed},
        {"private post", kPrivate, true, ToHost, Verdict::Allowed},
        // Against the direction.
        {"query from the shell", WM_HOST_QUERY, false, ToHost, Verdict::WrongDirection},
        {"progress from the shell", WM_HOST_PROGRESS, true, ToHost, Verdict::WrongDirection},
        {"key to a host", WM_HOST_SHELL_KEY, true, ToHost, Verdict::WrongDirection},
        {"identify to a host", WM_SHELL_IDENTIFY, false, ToHost, Verdict::WrongDirection},
        {"status repaint to a host", WM_ERASEBKGND, false, ToHost, Verdict::WrongDirection},
        {"command from a host", WM_HOST_COMMAND, false, ToShell, Verdict::WrongDirection},
        {"close from a host", WM_CLOSE, false, ToShell, Verdict::WrongDirection},
        {"shell text read by a host", WM_GETTEXT, false, ToShell, Verdict::WrongDirection},
        {"tray from a peer", WM_TRAY_NOTIFY, true, ToShell, Verdict::WrongDirection},
        {"tray to a peer", WM_TRAY_NOTIFY, true, ToHost, Verdict::WrongDirection},
        // Against the mode.
        {"identify posted", WM_SHELL_IDENTIFY, true, ToShell, Verdict::WrongMode},
        {"register posted", WM_HOST_REGISTER, true, ToShell, Verdict::WrongMode},
        {"progress sent", WM_HOST_PROGRESS, false, ToShell, Verdict::WrongMode},
        {"key sent", WM_HOST_SHELL_KEY, false, ToShell, Verdict::WrongMode},
        {"duplicate posted", WM_HOST_DUPLICATE, true, ToHost, Verdict::WrongMode},
        {"text posted in process", WM_SETTEXT, true, InProcess, Verdict::WrongMode},
        {"tray sent in process", WM_TRAY_NOTIFY, false, InProcess, Verdict::WrongMode},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BusMessageRules::Judge(c.msg, c.posted, c.crossing), c.verdict) << c.what;
}

// What was logged is remembered by number, not by reason: WM_HOST_PROGRESS is refused twice for
// its mode and once for its direction, yet gives one warning. With the one for WM_CLOSE that makes
// 2.
TEST(BusMessageRulesTest, ARefusalIsLoggedOncePerMessageNumber) {
    BusWarnings warnings;
    BusMessageRules rules;
    EXPECT_FALSE(rules.Allows(WM_HOST_PROGRESS, false, BusCrossing::ToShell));
    EXPECT_FALSE(rules.Allows(WM_HOST_PROGRESS, false, BusCrossing::ToShell));
    EXPECT_FALSE(rules.Allows(WM_HOST_PROGRESS, true, BusCrossing::ToHost));
    EXPECT_FALSE(rules.Allows(WM_CLOSE, false, BusCrossing::ToShell));
    EXPECT_TRUE(rules.Allows(WM_CLOSE, false, BusCrossing::ToHost));
    EXPECT_TRUE(rules.Allows(kPrivate, true, BusCrossing::ToShell));
    ASSERT_EQ(warnings.texts.size(), 2u);
    EXPECT_EQ(warnings.Naming("WM_HOST_PROGRESS"), 1u);
    EXPECT_EQ(warnings.Naming("WM_CLOSE"), 1u);
}

// The warnings are a member so that they outlive the bus each test creates in its body and miss
// none of its messages.
class BusRefusalTest : public ::testing::Test {
protected:
    RuntimeDir runtime;
    BusWarnings warnings;
};

TEST_F(BusRefusalTest, TheShellRefusesMessagesAgainstTheTableFromPeersAndToThem) {
    TestShell shell("");  // no executable check: this test process speaks raw bytes
    RawPeer peer(RawConnect(shell.paths.socket));
    // The peer needs a window of its own first: the reply carries its id and generation, and later
    // messages name that id.
    peer.Write(Make(kFrameCall, 1, {}, kCallCreate));
    auto created = peer.Next();
    ASSERT_TRUE(created);
    WindowHandle own{created->target, created->gen};
    ASSERT_TRUE(own);

    // Arriving: a command meant for hosts, a post-only message sent, a send-only message posted
    // (a registration that would open a tab) are refused; what the table allows goes through.
    peer.Write(Make(kFrameSend, 2, shell.main, WM_HOST_COMMAND, 0, HOST_CMD_REFRESH));
    peer.Write(Make(kFrameSend, 3, shell.main, WM_HOST_PROGRESS, own.id, 50));
    peer.Write(Make(kFramePost, 0, shell.main, WM_HOST_REGISTER, 0, own.id));
    peer.Write(Make(kFrameSend, 4, shell.main, WM_SHELL_IDENTIFY));
    peer.Write(Make(kFramePost, 0, shell.main, WM_HOST_BACK_STATE, own.id, 1));
    // Only the three sends are answered, in the order written: the command and the progress are
    // refused with 0, then identify gets its real reply. A refused send is still answered, so its
    // sender is not left waiting.
    for (std::int64_t expected : {std::int64_t{0}, std::int64_t{0}, SHELL_IDENTITY_REPLY}) {
        auto reply = peer.Next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->type, kFrameReply);
        EXPECT_EQ(reply->lParam, expected);
    }
    // This post was written last on the stream, so once it has arrived the refused frames before
    // it have had their turn, and the checks for their absence mean something.
    ASSERT_TRUE(RunUntil([&] { return shell.Seen(WM_HOST_BACK_STATE).size() == 1; }));
    EXPECT_TRUE(shell.Seen(WM_HOST_BACK_STATE)[0].posted);
    EXPECT_TRUE(shell.Seen(WM_HOST_COMMAND).empty());
    EXPECT_TRUE(shell.Seen(WM_HOST_PROGRESS).empty());
    EXPECT_TRUE(shell.Seen(WM_HOST_REGISTER).empty());
    EXPECT_EQ(shell.TabCount(), 0u);

    // Leaving: the shell does not send a host's messages to a host, nor post a send-only one;
    // nothing of them reaches the peer, only the command that follows.
    EXPECT_EQ(shell.bus->Send(own, WM_HOST_QUERY, 0, HOST_QUERY_STATUS_BAR), 0);
    EXPECT_FALSE(shell.bus->Post(own, WM_HOST_PROGRESS, own.id, 10));
    EXPECT_FALSE(shell.bus->Post(own, WM_HOST_DUPLICATE, 0, 0));
    EXPECT_TRUE(shell.bus->Post(own, WM_HOST_COMMAND, REFRESH_NOW, HOST_CMD_REFRESH));
    shell.bus->Pump();
    // Frames come in stream order, so a refused message that had leaked out would be read here
    // ahead of the command.
    auto next = peer.Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, kFramePost);
    EXPECT_EQ(next->msg, WM_HOST_COMMAND);

    // In its own process the mode still counts.
    EXPECT_FALSE(shell.bus->Post(shell.main, WM_HOST_REGISTER, 0, own.id));
    EXPECT_EQ(shell.bus->Send(shell.main, WM_HOST_FORWARD_STATE, own.id, 1), 0);
    // The condition never holds, so the loop runs the full 100 ms and a post queued by mistake
    // would get delivered.
    RunUntil([] { return false; }, 100ms);
    EXPECT_TRUE(shell.Seen(WM_HOST_FORWARD_STATE).empty());
    EXPECT_EQ(shell.TabCount(), 0u);

    // One warning per refused number, however often it was refused.
    for (const char* name : {"WM_HOST_COMMAND", "WM_HOST_PROGRESS", "WM_HOST_REGISTER", "WM_HOST_QUERY",
                             "WM_HOST_DUPLICATE", "WM_HOST_FORWARD_STATE"})
        EXPECT_EQ(warnings.Naming(name), 1u) << name;
    // Six names and six warnings in all: the allowed messages logged nothing, and
    // WM_HOST_PROGRESS, refused once arriving and once leaving, counts once.
    EXPECT_EQ(warnings.texts.size(), 6u);
}

TEST_F(BusRefusalTest, AHostRefusesMessagesAgainstTheTableFromTheShellAndToIt) {
    // A hub written by hand: it answers the host's window request, then speaks raw frames.
    std::string path = runtime.Dir() / "raw.sock";
    int listenFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listenFd, 1), 0);
    const WindowHandle given{0x2a00001, 9};
    int hubFd = -1;
    // CreateWindow returns the handle found in the hub's reply, so the hub must accept and answer
    // on another thread while this one waits.
    std::thread hubSide([&] {
        hubFd = ::accept(listenFd, nullptr, nullptr);
        // MSG_WAITALL collects the whole request even if it arrives in pieces.
        std::string in(4 + BusFrameCodec::kHeader, '\0');
        if (hubFd < 0 || ::recv(hubFd, in.data(), in.size(), MSG_WAITALL) != static_cast<ssize_t>(in.size())) return;
        BusFrame request;
        std::size_t size = 0;
        if (BusFrameCodec::Next(in, 0, 1u << 20, request, size) != BusFrameCodec::Scan::Complete) return;
        std::string out;
        // The reply repeats the request's seq and carries the handle the host must adopt as its
        // window.
        BusFrameCodec::Encode(out, Make(kFrameReply, request.seq, given, 0, 0, 1));
        ::send(hubFd, out.data(), out.size(), MSG_NOSIGNAL);
    });
    auto host = Bus::Connect(path, Ctx());
    ASSERT_TRUE(host);
    std::vector<BusMessage> got;
    WindowHandle window = host->CreateWindow([&](const BusMessage& m) -> std::int64_t {
        got.push_back(m);
        return 1;
    });
    // After the join the thread's write to hubFd can be read here without a race.
    hubSide.join();
    ::close(listenFd);
    ASSERT_EQ(window, given);
    RawPeer hub(hubFd);

    // Arriving: a host's own message and a send-only message posted are refused.
    hub.Write(Make(kFrameSend, 1, window, WM_HOST_QUERY, 0, HOST_QUERY_STATUS_BAR));
    hub.Write(Make(kFrameSend, 2, window, WM_HOST_COMMAND, REFRESH_QUERY, HOST_CMD_REFRESH));
    hub.Write(Make(kFramePost, 0, window, WM_CLOSE));
    hub.Write(Make(kFramePost, 0, window, WM_HOST_PROGRESS, window.id, 5));
    hub.Write(Make(kFramePost, 0, window, WM_HOST_COMMAND, REFRESH_NOW, HOST_CMD_REFRESH));
    // The refused query is answered 0 and the command gets the handler's 1; the three posts bring
    // no reply.
    for (std::int64_t expected : {0, 1}) {
        auto reply = hub.Next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->lParam, expected);
    }
    ASSERT_TRUE(RunUntil([&] { return got.size() == 2; }));
    // Waits on after the second message, so that a wrongly delivered third would be counted below.
    RunUntil([] { return false; }, 100ms);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, WM_HOST_COMMAND);
    EXPECT_FALSE(got[0].posted);
    EXPECT_EQ(got[1].msg, WM_HOST_COMMAND);
    EXPECT_TRUE(got[1].posted);

    // Leaving: the host does not send the shell's messages to the shell, nor post a send-only one.
    const WindowHandle shellMain{0x40000001, 1};
    EXPECT_EQ(host->Send(shellMain, WM_HOST_COMMAND, 0, HOST_CMD_STOP), 0);
    EXPECT_FALSE(host->Post(shellMain, WM_HOST_TITLES, 0, 0));
    EXPECT_TRUE(host->Post(shellMain, WM_HOST_PROGRESS, window.id, 7));
    host->Pump();
    auto next = hub.Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, kFramePost);
    EXPECT_EQ(next->msg, WM_HOST_PROGRESS);

    for (const char* name : {"WM_HOST_QUERY", "WM_CLOSE", "WM_HOST_PROGRESS", "WM_HOST_COMMAND", "WM_HOST_TITLES"})
        EXPECT_EQ(warnings.Naming(name), 1u) << name;
    // WM_HOST_COMMAND was accepted twice on arrival and is among the five only because the host
    // tried to send it to the shell.
    EXPECT_EQ(warnings.texts.size(), 5u);
}

}  // namespace
}  // namespace xyf::test
