/*
 * Pins down the scrambling as an XOR of each byte with the low half of a repeating key's bytes.
 * Applying it twice therefore gives back the input, and high halves stay as they are. The last
 * test compares the copying and in-place forms with a simple loop, across lengths where chunk and
 * key edges meet.
 */
#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

#include <random>

namespace xyf {
namespace {

TEST(Scrambler, IsItsOwnInverseAndTouchesOnlyLowNibbles) {
    std::mt19937 rng(7);
    // The lengths sit around one key round of 23 bytes and around 736, which is 32 rounds, plus
    // empty and long input.
    for (std::size_t len : {0u, 1u, 22u, 23u, 24u, 735u, 736u, 737u, 100000u}) {
        std::string data(len, '\0');
        for (char& c : data) c = static_cast<char>(rng());
        std::string once = Scramble(data);
        ASSERT_EQ(once.size(), data.size());
        for (std::size_t i = 0; i < len; ++i)
            ASSERT_EQ(once[i] & 0xF0, data[i] & 0xF0) << "high nibble changed at " << i;
        EXPECT_EQ(Scramble(once), data) << len;
    }
    EXPECT_EQ(Scramble(Scramble("abc")), "abc");
}

TEST(Scrambler, KeyCyclesEvery23BytesAndUsesLowNibbleOfEachKeyByte) {
    // XOR with zero yields the key nibble itself, so the output shows the key. The 74 bytes cover
    // three rounds and part of a fourth.
    std::string zeros(3 * 23 + 5, '\0');
    std::string out = Scramble(zeros);
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(out[i]), static_cast<unsigned char>(kBuiltInScrambleKey[i % 23]) & 0x0F);
    EXPECT_EQ(out[0], out[23]);
    // Bytes of a two-byte Chinese character keep their high halves.
    std::string lead = Scramble(std::string(1, '\xD6'));
    EXPECT_EQ(static_cast<unsigned char>(lead[0]) >> 4, 0xD);
}

TEST(Scrambler, CustomKeyOnlyItsLowNibblesMatter) {
    // 0x31 and 0x42 have the low halves 1 and 2, and the third byte starts the key again: 1, 2, 1.
    EXPECT_EQ(Scramble(std::string(3, '\0'), "\x31\x42"), std::string("\x01\x02\x01", 3));
    EXPECT_EQ(Scramble(std::string(3, '\0'), "\xF1\x02"), Scramble(std::string(3, '\0'), "\x11\x32"));
}

// The plain byte loop the fast form must match, at any start offset and around every edge of
// its 16-byte chunks and key rounds.
TEST(Scrambler, MatchesTheByteLoopAtAnyOffsetLengthAndKey) {
    std::mt19937 rng(11);
    // The largest offset plus the largest length is 15 + 1985 = 2000, so no slice is cut short.
    std::string buffer(2000, '\0');
    for (char& c : buffer) c = static_cast<char>(rng());
    // Key lengths of 1, 2, 7, 16 and 33 lie below, on and above the chunk size, where wrapping
    // differs.
    const std::string_view keys[] = {"\x05", "ab", "seven77", "sixteen-bytes-16", "thirty-three bytes of key text!!!",
                                     kBuiltInScrambleKey};
    for (std::string_view key : keys) {
        for (std::size_t offset : {0u, 1u, 3u, 8u, 15u}) {
            for (std::size_t len : {1u, 15u, 16u, 17u, 63u, 64u, 65u, 529u, 1471u, 1472u, 1473u, 1985u}) {
                const std::string_view data = std::string_view(buffer).substr(offset, len);
                std::string expected(data);
                for (std::size_t i = 0; i < expected.size(); ++i)
                    expected[i] = static_cast<char>(expected[i] ^ (key[i % key.size()] & 0x0F));
                // An empty key selects the built-in one, so that default path is compared with the
                // loop too.
                const std::string_view usedKey = key == kBuiltInScrambleKey ? std::string_view() : key;
                ASSERT_EQ(Scramble(data, usedKey), expected) << key << " " << offset << " " << len;
                std::string inPlace(data);
                ScrambleInPlace(inPlace, usedKey);
                ASSERT_EQ(inPlace, expected) << key << " " << offset << " " << len;
            }
        }
    }
}

}  // namespace
}  // namespace xyf
