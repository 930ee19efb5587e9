/*
 * Turns frames into length-prefixed bytes and back, with each field at a fixed offset that Encode
 * and Next must agree on. Numbers travel in the host's byte order.
 */
#include "platform/BusFrameCodec.h"

#include <cstring>

namespace xyf {
namespace {

template <typename T>
void Put(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

// Copies instead of casting the pointer, since a frame may start at any alignment.
template <typename T>
T Get(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

}  // namespace

void BusFrameCodec::Encode(std::string& out, const BusFrame& f) {
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(kHeader + f.payload.size()));
    Put<std::uint8_t>(out, f.type);
    // Padding that puts seq at body offset 4; the zero word after msg likewise puts wParam at 24.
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

// pos must not exceed in.size(). With a 5-byte payload the prefix says 45 and size becomes 49.
BusFrameCodec::Scan BusFrameCodec::Next(const std::string& in, std::size_t pos, std::size_t maxBody, BusFrame& f,
                                        std::size_t& size) {
    std::size_t avail = in.size() - pos;
    if (avail < 4) return Scan::Incomplete;
    auto len = Get<std::uint32_t>(in.data() + pos);
    // Checked before waiting for the body, so a bad prefix is refused after four bytes.
    if (len < kHeader || len > maxBody) return Scan::Bad;
    if (avail < 4 + std::size_t{len}) return Scan::Incomplete;
    const char* p = in.data() + pos + 4;
    f.type = Get<std::uint8_t>(p);
    f.seq = Get<std::uint32_t>(p + 4);
    f.target = Get<std::uint32_t>(p + 8);
    f.gen = Get<std::uint32_t>(p + 12);
    f.msg = Get<std::uint32_t>(p + 16);
    f.wParam = Get<std::uint64_t>(p + 24);
    f.lParam = Get<std::int64_t>(p + 32);
    f.payload.assign(p + kHeader, len - kHeader);
    size = 4 + std::size_t{len};
    return Scan::Complete;
}

}  // namespace xyf
