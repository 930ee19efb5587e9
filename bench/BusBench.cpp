// The bus between two processes against a raw Unix socket between two processes, 64-byte
// messages: synchronous round trip, and throughput of posted messages.
#include "platform/Bus.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t kSize = 64;
// One iteration posts 1000 messages of 64 bytes, 64 000 bytes in all, before it waits for a single
// answer.
constexpr int kBatch = 1000;
constexpr std::uint32_t kEcho = 0x9000;
constexpr std::uint32_t kCount = 0x9001;
constexpr std::uint32_t kData = 0x9002;

// A stream socket may hand over fewer bytes than asked for, hence the loop: a first read of 40 out
// of 64 moves p on by 40 and leaves n at 24. End of stream and a read error both give false.
bool ReadAll(int fd, char* p, std::size_t n) {
    while (n) {
        ssize_t r = ::read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n) {
        ssize_t r = ::write(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Raw peer: echoes each 64-byte message whose first byte is 'E'; counts 'D' messages and
// answers the count (as one 64-byte message) to a 'C'.
void RawPeer(int fd) {
    char buf[kSize];
    long count = 0;
    while (ReadAll(fd, buf, kSize)) {
        if (buf[0] == 'D') {
            ++count;
        } else if (buf[0] == 'C') {
            // The count travels as the raw bytes of a long at the front of the message. Both ends
            // are the same program after a fork, so size and byte order agree. Resetting it
            // afterwards lets the next batch start from 0.
            std::memcpy(buf, &count, sizeof count);
            count = 0;
            if (!WriteAll(fd, buf, kSize)) break;
        } else if (!WriteAll(fd, buf, kSize)) {
            break;
        }
    }
    ::_exit(0);
}

struct RawPair {
    int fd = -1;
    pid_t child = -1;
    RawPair() {
        int sv[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
        child = ::fork();
        // The child has to drop its copy of the parent's end, or its read would never see end of
        // stream when the parent closes fd, and the destructor's waitpid would hang. RawPeer ends
        // the process itself, so the child never gets past this branch.
        if (child == 0) {
            ::close(sv[0]);
            RawPeer(sv[1]);
        }
        ::close(sv[1]);
        fd = sv[0];
    }
    ~RawPair() {
        ::close(fd);
        ::waitpid(child, nullptr, 0);
    }
};

void BM_RawRoundTrip64(benchmark::State& state) {
    RawPair pair;
    char buf[kSize] = {'E'};
    for (auto _ : state) {
        WriteAll(pair.fd, buf, kSize);
        ReadAll(pair.fd, buf, kSize);
    }
    state.SetItemsProcessed(state.iterations());
}
// Real time, because part of the work is done in the other process and this one's CPU time would
// leave it out.
BENCHMARK(BM_RawRoundTrip64)->UseRealTime();

void BM_RawPostThroughput64(benchmark::State& state) {
    RawPair pair;
    char buf[kSize] = {'D'};
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) WriteAll(pair.fd, buf, kSize);
        char c[kSize] = {'C'};
        // The stream keeps its order, so the answer to 'C' can only come after the peer has read
        // the 1000 'D' messages before it. The timing thus covers their delivery, not just the
        // writes.
        WriteAll(pair.fd, c, kSize);
        ReadAll(pair.fd, c, kSize);
        long n;
        std::memcpy(&n, c, sizeof n);
        if (n != kBatch) state.SkipWithError("lost messages");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_RawPostThroughput64)->UseRealTime();

// Bus peer: a hub process with one window that echoes and counts.
struct BusPair {
    std::string dir;
    std::unique_ptr<xyf::Bus> client;
    xyf::WindowHandle target;
    pid_t child = -1;

    BusPair() {
        char tmpl[] = "/tmp/xyf-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        std::string path = dir + "/bus.sock";
        int lfd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        ::bind(lfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(lfd, 4);
        // The socket is bound and listening before the fork, so the client can connect at once:
        // the connection waits in the backlog until the hub accepts it.
        child = ::fork();
        if (child == 0) Hub(lfd);
        ::close(lfd);
        // If the connection fails, target keeps its default value, which is what the benchmarks
        // test before they start.
        client = xyf::Bus::Connect(path, g_main_context_default());
        if (client) target = client->ShellWindow();
    }
    ~BusPair() {
        // The client has to go first: the hub leaves its loop only when onPeerGone has set gone,
        // and waitpid waits for that exit. The socket file is then removed before the folder,
        // since rmdir takes only an empty one.
        client.reset();
        ::waitpid(child, nullptr, 0);
        std::string cmd = dir + "/bus.sock";
        ::unlink(cmd.c_str());
        ::rmdir(dir.c_str());
    }

    [[noreturn]] static void Hub(int lfd) {
        // The hub runs on a context of its own and not on the default one, which the client side
        // uses in the parent.
        GMainContext* ctx = g_main_context_new();
        auto bus = xyf::Bus::Serve(lfd, "/proc/self/exe", ctx);
        long count = 0;
        bool gone = false;
        xyf::Bus* b = bus.get();
        xyf::WindowHandle w = bus->CreateWindow([&](const xyf::BusMessage& m) -> std::int64_t {
            if (m.msg == kData) return ++count;
            if (m.msg == kCount) {
                b->Pump();  // posts that arrived before this send
                long n = count;
                count = 0;
                return n;
            }
            // The value returned here is the answer Send gives the client. A kEcho message comes
            // back as its payload's length, 64, not as the payload itself.
            return static_cast<std::int64_t>(m.payload.size());
        });
        bus->SetShellWindow(w);
        bus->onPeerGone = [&](std::uint32_t) { gone = true; };
        while (!gone) g_main_context_iteration(ctx, TRUE);
        ::_exit(0);
    }
};

void BM_BusSendRoundTrip64(benchmark::State& state) {
    BusPair pair;
    if (!pair.target) {
        state.SkipWithError("no bus");
        return;
    }
    std::string payload(kSize, 'E');
    for (auto _ : state) {
        if (pair.client->Send(pair.target, kEcho, 0, 0, payload) != static_cast<std::int64_t>(kSize))
            state.SkipWithError("bad answer");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BusSendRoundTrip64)->UseRealTime();

void BM_BusPostThroughput64(benchmark::State& state) {
    BusPair pair;
    if (!pair.target) {
        state.SkipWithError("no bus");
        return;
    }
    std::string payload(kSize, 'D');
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) pair.client->Post(pair.target, kData, 0, 0, payload);
        if (pair.client->Send(pair.target, kCount, 0, 0) != kBatch) state.SkipWithError("lost posts");
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BusPostThroughput64)->UseRealTime();

}  // namespace
