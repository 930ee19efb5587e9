/*
 * Gives the tests a small HTTP server and the helpers that turn the GLib main loop while they wait
 * for it. The server's thread accepts a connection, reads the request head, chooses the answer
 * from the path, sends it and closes before it accepts the next. Put and Requests are called from
 * outside that thread, so the stored files and the list of requests share one mutex. RunUntil and
 * RunFor work on the default main context in the caller's thread, while the server goes on by
 * itself.
 */
#pragma once
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <glib.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace xyf::test {

// The same size gives the same bytes, so a test can compare what arrived with a fresh Body(size).
// The i / 251 term keeps the letters from repeating every 26 bytes: byte 251 has 1757 + 1 = 1758,
// remainder 16, and is 'q' where it would otherwise be 'p'. A lost or doubled block therefore
// tends to show.
inline std::string Body(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return body;
}

// A loopback HTTP server on a thread of its own, one connection at a time:
//   /len/N      N bytes with Content-Length        /close/N  N bytes, no length, then close
//   /drop/N     Content-Length N, half of it sent, then the connection is dropped
//   any path given to Put() with its bytes, with Content-Length; anything else 404
class TestServer {
public:
    TestServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the system picks a free one; getsockname below reads back the
        // number that Url() needs.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket is listening and port_ is set.
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: the flag is set first, then shutdown wakes the thread from a blocking
    // accept4, and the descriptor is closed only after the join, so that its number cannot be
    // reused while the thread still works with it.
    ~TestServer() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void Put(const std::string& path, const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[path] = bytes;
    }
    // The paths asked for, in order.
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a client that has
    // gone away an error return instead of a SIGPIPE that would end the test process; the rest is
    // then dropped.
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
            // This is also the way out when the destructor shuts the listening socket down.
            if (fd < 0) return;
            // A client that keeps its end open must not hold up the server's end.
            const timeval wait{0, 300000};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            std::string request;
            char buffer[4096];
            // The head may arrive in pieces. The loop ends at the blank line, when the client
            // closes, or when the receive timeout expires.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            const std::size_t space = request.find(' ');
            // Takes what stands between the first two spaces: "GET /len/5 HTTP/1.1" gives
            // "/len/5".
            const std::string path = request.substr(space + 1, request.find(' ', space + 1) - space - 1);
            {
                // Noted before the answer is sent, so a client that has its answer finds its path
                // in Requests(). The lock ends with this block because File() below takes the same
                // mutex, which is not recursive.
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(path);
            }
            // A number has to follow the prefix, since std::stoul throws without one.
            const auto sizeAfter = [&](const std::string& prefix) { return std::stoul(path.substr(prefix.size())); };
            if (path.rfind("/len/", 0) == 0) {
                const std::size_t n = sizeAfter("/len/");
                SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n) + "\r\nConnection: close\r\n\r\n" + Body(n));
            } else if (path.rfind("/close/", 0) == 0) {
                SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + Body(sizeAfter("/close/")));
            } else if (path.rfind("/drop/", 0) == 0) {
                // /drop/400000 announces 400000 bytes and sends 200000, so the client meets the
                // end too early.
                const std::size_t n = sizeAfter("/drop/");
                SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n) + "\r\n\r\n" + Body(n / 2));
            } else if (const std::optional<std::string> file = File(path)) {
                SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(file->size()) +
                                "\r\nConnection: close\r\n\r\n" + *file);
            } else {
                SendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
            }
            ::shutdown(fd, SHUT_WR);
            // Reads off what the client still sends until it closes or the timeout expires.
            // Closing with unread bytes can make TCP reset the connection, and the client could
            // lose the end of the body.
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(fd);
        }
    }
    // Returns a copy, so the lock is not held during sending and a later Put() cannot change the
    // bytes on their way.
    std::optional<std::string> File(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = files_.find(path);
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> requests_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs the main loop until `done` or a generous deadline.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the first turn, so one that already holds returns at once.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // FALSE keeps the iteration from blocking, so the deadline is noticed even when no event
        // comes. If nothing was dispatched, the right side sleeps 2 ms instead of spinning; the
        // comma only gives || a value.
        g_main_context_iteration(nullptr, FALSE) || (std::this_thread::sleep_for(std::chrono::milliseconds(2)), true);
    }
    return true;
}

// Runs the main loop for a while regardless (to see that nothing more happens).
inline void RunFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace xyf::test
