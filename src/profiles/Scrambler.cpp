#include "profiles/Scrambler.h"

#include <array>
#include <cstdint>
#include <vector>

namespace xyf {

namespace {

// The key is expanded into a block whose length is a multiple of both the key length and
// 32 bytes, so the inner loop is a plain XOR of two arrays that the compiler vectorizes.
void XorWithKey(unsigned char* p, std::size_t n, std::string_view key) {
    const std::size_t klen = key.size();
    const std::size_t block = klen * 32;
    std::vector<unsigned char> mask(block);
    for (std::size_t i = 0; i < block; ++i) mask[i] = static_cast<unsigned char>(key[i % klen]) & 0x0F;
    const unsigned char* m = mask.data();
    std::size_t i = 0;
    for (; i + block <= n; i += block) {
        unsigned char* q = p + i;
        for (std::size_t j = 0; j < block; ++j) q[j] ^= m[j];
    }
    for (std::size_t j = 0; i < n; ++i, ++j) p[i] ^= m[j];
}

}  // namespace

void ScrambleInPlace(std::string& data, std::string_view key) {
    if (key.empty()) key = kBuiltInScrambleKey;
    XorWithKey(reinterpret_cast<unsigned char*>(data.data()), data.size(), key);
}

std::string Scramble(std::string_view data, std::string_view key) {
    std::string out(data);
    ScrambleInPlace(out, key);
    return out;
}

}  // namespace xyf
