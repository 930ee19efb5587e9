#include "update/Download.h"

#include "TestUtil.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace xyf {
namespace {

using test::ReadFile;
using test::TempDir;

std::string Body(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return body;
}

// A loopback HTTP server on a thread of its own, one connection at a time:
//   /len/N      N bytes with Content-Length        /close/N  N bytes, no length, then close
//   /drop/N     Content-Length N, half of it sent, then the connection is dropped
//   /missing    404
class TestServer {
public:
    TestServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TestServer() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    static void SendAll(int fd, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }
    void Serve() {
        while (!stop_) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            // A client that keeps its end open must not hold up the server's end.
            const timeval wait{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            const std::size_t space = request.find(' ');
            const std::string path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
            const auto sizeAfter = [&](const std::string& prefix) { return std::stoul(path.substr(prefix.size())); };
            if (path.rfind("/len/", 0) == 0) {
                const std::size_t n = sizeAfter("/len/");
                SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n) + "\r\nConnection: close\r\n\r\n" + Body(n));
            } else if (path.rfind("/close/", 0) == 0) {
                SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + Body(sizeAfter("/close/")));
            } else if (path.rfind("/drop/", 0) == 0) {
                const std::size_t n = sizeAfter("/drop/");
                SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n) + "\r\n\r\n" + Body(n / 2));
            } else {
                SendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            }
            ::shutdown(fd, SHUT_WR);
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(fd);
        }
    }
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What a download reported.
struct Events {
    int progress = 0;
    std::uint64_t lastTotal = 0, lastRead = 0;
    bool monotonic = true;
    int doneFile = 0, doneText = 0, errors = 0;
    std::string file, text, reason;
    std::uint64_t size = 0;
    int Finishes() const { return doneFile + doneText + errors; }
};

void Watch(Download& d, Events& e) {
    d.onProgress = [&e](std::uint64_t total, std::uint64_t read) {
        e.monotonic = e.monotonic && read >= e.lastRead && read <= total;
        ++e.progress;
        e.lastTotal = total;
        e.lastRead = read;
    };
    d.onDoneFile = [&e](const std::string& file, std::uint64_t size) {
        ++e.doneFile;
        e.file = file;
        e.size = size;
    };
    d.onDoneText = [&e](const std::string& text) {
        ++e.doneText;
        e.text = text;
    };
    d.onError = [&e](const std::string& reason) {
        ++e.errors;
        e.reason = reason;
    };
}

// Runs the main loop until `done` or a generous deadline.
bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        g_main_context_iteration(nullptr, FALSE) || (std::this_thread::sleep_for(std::chrono::milliseconds(2)), true);
    }
    return true;
}

// Runs the main loop for a while regardless (to see that nothing more happens).
void RunFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool NoTempFiles(const TempDir& dir) {
    for (const auto& f : std::filesystem::directory_iterator(dir.Path()))
        if (f.path().filename().string().find(".xyf-tmp-") != std::string::npos) return false;
    return true;
}

TEST(DownloadTest, BodiesArriveWholeWithAndWithoutContentLength) {
    TestServer server;
    struct Case {
        const char* what;
        std::string path;
        std::size_t size;
        bool toFile;
        bool progress;
    };
    const Case cases[] = {
        {"length, to a file", "/len/300000", 300000, true, true},
        {"no length, to a file", "/close/300000", 300000, true, false},
        {"length, as text", "/len/5000", 5000, false, true},
        {"no length, as text", "/close/5000", 5000, false, false},
        {"empty body", "/len/0", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Download d({server.Url(c.path), c.toFile ? dir / "out.bin" : "", 1024 * 1024});
        Events e;
        Watch(d, e);
        d.Start();
        ASSERT_TRUE(RunUntil([&] { return e.Finishes() > 0; }));
        RunFor(std::chrono::milliseconds(50));
        EXPECT_EQ(e.errors, 0) << e.reason;
        EXPECT_EQ(e.Finishes(), 1);
        if (c.toFile) {
            EXPECT_EQ(e.doneFile, 1);
            EXPECT_EQ(e.file, dir / "out.bin");
            EXPECT_EQ(e.size, c.size);
            EXPECT_EQ(ReadFile(dir / "out.bin"), Body(c.size));
        } else {
            EXPECT_EQ(e.doneText, 1);
            EXPECT_EQ(e.text, Body(c.size));
        }
        EXPECT_EQ(e.progress > 0, c.progress && c.size > 0);
        if (e.progress > 0) {
            EXPECT_TRUE(e.monotonic);
            EXPECT_EQ(e.lastTotal, c.size);
            EXPECT_EQ(e.lastRead, c.size);
        }
        EXPECT_TRUE(NoTempFiles(dir));
        EXPECT_FALSE(d.Running());
    }
}

TEST(DownloadTest, FailuresLeaveNoFileBehind) {
    TestServer server;
    struct Case {
        const char* what;
        std::string address;
        std::uint64_t cap;
    };
    const Case cases[] = {
        {"404", server.Url("/missing"), 1024 * 1024},
        {"connection dropped mid-body", server.Url("/drop/400000"), 1024 * 1024},
        {"Content-Length over the cap", server.Url("/len/70000"), 64 * 1024},
        {"body without length over the cap", server.Url("/close/70000"), 64 * 1024},
        {"nothing listening", "http://127.0.0.1:1/x", 1024},
        {"not an address", "no address", 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        test::WriteFile(dir / "out.bin", "previous");
        Download d({c.address, dir / "out.bin", c.cap});
        Events e;
        Watch(d, e);
        d.Start();
        ASSERT_TRUE(RunUntil([&] { return e.Finishes() > 0; }));
        RunFor(std::chrono::milliseconds(50));
        EXPECT_EQ(e.errors, 1);
        EXPECT_EQ(e.Finishes(), 1);
        EXPECT_FALSE(e.reason.empty());
        EXPECT_EQ(ReadFile(dir / "out.bin"), "previous");
        EXPECT_TRUE(NoTempFiles(dir));
    }
}

// Paused, nothing more is read; resumed, the body completes from where it stopped.
TEST(DownloadTest, PauseStopsReadingAndResumeCompletes) {
    TestServer server;
    TempDir dir;
    const std::size_t size = 8 * 1024 * 1024;
    Download d({server.Url("/len/" + std::to_string(size)), dir / "out.bin", 16 * 1024 * 1024});
    Events e;
    Watch(d, e);
    d.onProgress = [&](std::uint64_t total, std::uint64_t read) {
        ++e.progress;
        e.lastTotal = total;
        e.lastRead = read;
        if (e.progress == 1) d.SetPaused(true);
    };
    d.Start();
    ASSERT_TRUE(RunUntil([&] { return e.progress > 0; }));
    RunFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(d.Paused());
    EXPECT_EQ(e.progress, 1);
    EXPECT_LT(e.lastRead, size);
    EXPECT_EQ(e.Finishes(), 0);

    d.SetPaused(false);
    ASSERT_TRUE(RunUntil([&] { return e.Finishes() > 0; }));
    EXPECT_EQ(e.doneFile, 1) << e.reason;
    EXPECT_GT(e.progress, 1);
    EXPECT_EQ(e.lastRead, size);
    EXPECT_EQ(ReadFile(dir / "out.bin"), Body(size));
}

// Abort and destruction in the middle of a body: no event follows, no file stays.
TEST(DownloadTest, AbortAndDestructionStopSilently) {
    TestServer server;
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "aborted");
        TempDir dir;
        auto d = std::make_unique<Download>(Download::Options{server.Url("/len/4000000"), dir / "out.bin", 8 * 1024 * 1024});
        Events e;
        Watch(*d, e);
        d->onProgress = [&](std::uint64_t, std::uint64_t) {
            ++e.progress;
            if (destroy) {
                d.reset();
            } else {
                d->Abort();
            }
        };
        d->Start();
        ASSERT_TRUE(RunUntil([&] { return e.progress > 0; }));
        RunFor(std::chrono::milliseconds(300));
        EXPECT_EQ(e.progress, 1);
        EXPECT_EQ(e.Finishes(), 0);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
        EXPECT_TRUE(NoTempFiles(dir));
        if (d) {
            EXPECT_FALSE(d->Running());
        }
    }
}

}  // namespace
}  // namespace xyf
