#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace xyf {
namespace {

TEST(Utf8Prefix, CutsOnlyBetweenCharacters) {
    struct Case {
        std::string text;
        std::size_t maxBytes;
        std::string prefix;
    };
    const std::string han = "游";       // three bytes
    const std::string emoji = "\xF0\x9F\x8E\xAE";  // four bytes
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"a" + han + "b", 1, "a"},
        {"a" + han + "b", 2, "a"},
        {"a" + han + "b", 3, "a"},
        {"a" + han + "b", 4, "a" + han},
        {han + han, 5, han},
        {"a" + emoji, 4, "a"},
        {"a" + emoji, 5, "a" + emoji},
        {han, 0, ""},
        // Not UTF-8: continuation bytes without a lead byte are cut as bytes.
        {"\x80\x80\x80\x80\x80", 4, "\x80\x80\x80\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8Prefix(c.text, c.maxBytes), c.prefix) << c.text << " / " << c.maxBytes;
}

}  // namespace
}  // namespace xyf
