#include "profiles/Scrambler.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace xyf {

namespace {

// Sixteen bytes at a time: SSE2 on x86-64, NEON on ARM, plain words elsewhere. Written out
// so that the speed does not depend on the optimisation level the program is built with.
using Chunk = std::uint8_t __attribute__((vector_size(16)));

// The key's low nibbles repeated over 4 * klen chunks: a whole number of keys (64) and of
// groups of four chunks, which the inner loop handles per step. `in` and `out` may be the same
// buffer.
void XorWithKey(const unsigned char* in, unsigned char* out, std::size_t n, std::string_view key) {
    const std::size_t klen = key.size();
    const std::size_t chunks = klen * 4;
    std::vector<Chunk> mask(chunks);
    auto* maskBytes = reinterpret_cast<unsigned char*>(mask.data());
    for (std::size_t i = 0, k = 0; i < chunks * sizeof(Chunk); ++i, k = k + 1 == klen ? 0 : k + 1)
        maskBytes[i] = static_cast<unsigned char>(key[k]) & 0x0F;

    const std::size_t round = chunks * sizeof(Chunk);
    std::size_t i = 0;
    for (; i + round <= n; i += round) {
        for (std::size_t j = 0; j < chunks; j += 4) {
            Chunk c[4];
            std::memcpy(c, in + i + j * sizeof(Chunk), sizeof c);
            c[0] ^= mask[j];
            c[1] ^= mask[j + 1];
            c[2] ^= mask[j + 2];
            c[3] ^= mask[j + 3];
            std::memcpy(out + i + j * sizeof(Chunk), c, sizeof c);
        }
    }
    for (std::size_t j = 0; i < n; ++i, ++j) out[i] = in[i] ^ maskBytes[j];
}

std::string_view KeyOrBuiltIn(std::string_view key) { return key.empty() ? kBuiltInScrambleKey : key; }

}  // namespace

void ScrambleInPlace(std::string& data, std::string_view key) {
    auto* p = reinterpret_cast<unsigned char*>(data.data());
    XorWithKey(p, p, data.size(), KeyOrBuiltIn(key));
}

std::string Scramble(std::string_view data, std::string_view key) {
    std::string out;
    out.resize(data.size());
    XorWithKey(reinterpret_cast<const unsigned char*>(data.data()), reinterpret_cast<unsigned char*>(out.data()),
               data.size(), KeyOrBuiltIn(key));
    return out;
}

}  // namespace xyf
