#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace xyf {

// What travels on the bus's socket: u32 body length, then the body: a fixed header and the payload.
enum BusFrameType : std::uint8_t { kFrameSend = 1, kFramePost = 2, kFrameReply = 3, kFrameCall = 4 };
// What a call frame (msg) asks of the hub itself.
enum BusCallOp : std::uint32_t { kCallCreate = 1, kCallDestroy = 2, kCallParent = 3, kCallShell = 4, kCallExists = 5 };

struct BusFrame {
    std::uint8_t type = 0;
    std::uint32_t seq = 0;
    std::uint32_t target = 0;
    std::uint32_t gen = 0;
    std::uint32_t msg = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::string payload;
};

class BusFrameCodec {
public:
    static constexpr std::size_t kHeader = 40;

    // Appends the frame, length prefix included.
    static void Encode(std::string& out, const BusFrame& frame);

    enum class Scan { Incomplete, Bad, Complete };
    // Looks at the bytes from `pos`: Bad when the length prefix is out of bounds (shorter than
    // a header or longer than maxBody), Complete when a whole frame is there; then `frame` holds
    // it and `size` is its length with the prefix.
    static Scan Next(const std::string& in, std::size_t pos, std::size_t maxBody, BusFrame& frame,
                     std::size_t& size);
};

}  // namespace xyf
