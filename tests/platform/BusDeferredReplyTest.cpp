// A send answered after its handler returned: the peer waits for the later answer, a dropped
// answer is 0 at once, and messages from this process are answered by the handler as ever.
#include "platform/BusTestSupport.h"

namespace xyf::test {
namespace {

constexpr std::uint32_t kReportReply = 0x9000;
// Not in the message table: private to this test.
constexpr std::uint32_t kPrivateMessage = 0x9001;

class BusDeferredReplyTest : public ::testing::Test {
protected:
    RuntimeDir runtime;
    TestShell shell{XYF_BUS_PEER};
    std::vector<pid_t> children;

    void TearDown() override {
        for (pid_t p : children) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
    }
    // A host that reports, once its registration send came back, the reply it read.
    void StartHost(const std::string& location) {
        children.push_back(Spawn({XYF_BUS_PEER, "host", shell.paths.socket, std::to_string(shell.panel2.id), location},
                                 {{"XYF_PEER_REPORT", "1"}}));
    }
    std::size_t Seen(std::uint32_t msg) const { return shell.Seen(msg).size(); }
};

TEST_F(BusDeferredReplyTest, APeersSendWaitsForTheLaterAnswerAndADroppedOneAnswersAtOnce) {
    std::vector<DeferredReply> held;
    bool keep = true;
    shell.bus->SetHandler(shell.main, [&](const BusMessage& m) -> std::int64_t {
        shell.seen.push_back(m);
        if (m.msg != WM_HOST_REGISTER) return shell.proto->HandleMessage(m);
        DeferredReply reply = shell.bus->DeferReply();
        EXPECT_TRUE(reply);
        // A second call inside the same handler gets nothing: there is one answer.
        EXPECT_FALSE(shell.bus->DeferReply());
        if (keep) held.push_back(std::move(reply));
        return 7;  // not the answer any more
    });

    StartHost("a");
    ASSERT_TRUE(RunUntil([&] { return held.size() == 1; }));
    // The host still waits inside its send; the shell's loop goes on.
    EXPECT_FALSE(RunUntil([&] { return Seen(kReportReply) > 0; }, 700ms));
    held[0](0);
    held[0](5);  // answered once only
    ASSERT_TRUE(RunUntil([&] { return Seen(kReportReply) == 1; }));

    // Dropped without an answer: the host goes on long before its send's deadline (5 s).
    keep = false;
    const auto start = std::chrono::steady_clock::now();
    StartHost("b");
    ASSERT_TRUE(RunUntil([&] { return Seen(kReportReply) == 2; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

TEST_F(BusDeferredReplyTest, MessagesFromThisProcessAreAnsweredByTheirHandler) {
    bool deferredInSend = true, deferredInPost = true;
    WindowHandle window = shell.bus->CreateWindow([&](const BusMessage& m) -> std::int64_t {
        (m.posted ? deferredInPost : deferredInSend) = static_cast<bool>(shell.bus->DeferReply());
        return 42;
    });
    EXPECT_EQ(shell.bus->Send(window, kPrivateMessage, 0, 0), 42);
    EXPECT_FALSE(deferredInSend);
    ASSERT_TRUE(shell.bus->Post(window, kPrivateMessage, 0, 0));
    ASSERT_TRUE(RunUntil([&] { return !deferredInPost; }));
    // Outside any handler there is nothing to answer.
    EXPECT_FALSE(shell.bus->DeferReply());
}

}  // namespace
}  // namespace xyf::test
