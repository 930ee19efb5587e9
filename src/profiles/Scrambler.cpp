#include "profiles/Scrambler.h"

#include <array>
#include <cstdint>
#include <vector>

namespace xyf {

namespace {

// The key is expanded into a block whose length is a multiple of both the key length and
// 32 bytes, so the inner loop is a plain XOR of two arrays that the compiler vectorizes.
// `in` and `out` may be the same buffer; the copying form then costs one pass, not two.
void XorWithKey(const unsigned char* in, unsigned char* out, std::size_t n, std::string_view key) {
    const std::size_t klen = key.size();
    const std::size_t block = klen * 32;
    std::vector<unsigned char> mask(block);
    for (std::size_t i = 0; i < block; ++i) mask[i] = static_cast<unsigned char>(key[i % klen]) & 0x0F;
    const unsigned char* m = mask.data();
    std::size_t i = 0;
    for (; i + block <= n; i += block) {
        const unsigned char* a = in + i;
        unsigned char* q = out + i;
        for (std::size_t j = 0; j < block; ++j) q[j] = a[j] ^ m[j];
    }
    for (std::size_t j = 0; i < n; ++i, ++j) out[i] = in[i] ^ m[j];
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
