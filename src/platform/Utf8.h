#pragma once
#include <cstddef>
#include <string_view>

namespace xyf {

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// character, so a cut text never shows a broken last character.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace xyf
