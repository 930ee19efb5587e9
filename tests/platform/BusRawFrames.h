#pragma once
// Bytes on the bus's socket written and read by hand, for peers that are not a Bus.
#include "platform/BusTestSupport.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>

namespace xyf::test {

inline std::string Frame(std::uint32_t len, std::uint8_t type, std::uint32_t target, std::uint32_t msg,
                         std::size_t pad = 0) {
    std::string f(4 + 40 + pad, '\0');
    std::memcpy(f.data(), &len, 4);
    f[4] = static_cast<char>(type);
    std::uint32_t seq = 7;
    std::memcpy(f.data() + 8, &seq, 4);
    std::memcpy(f.data() + 12, &target, 4);
    std::memcpy(f.data() + 20, &msg, 4);
    return f;
}

inline int RawConnect(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
}

// Reads what the hub answers on a raw connection: its bytes, or "EOF" when it closed it.
inline std::string Answer(int fd, std::size_t want) {
    std::string got;
    char buf[4096];
    RunUntil([&] {
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) {
            got = "EOF";
            return true;
        }
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        return want && got.size() >= want;
    }, 5s);
    return got;
}

}  // namespace xyf::test
