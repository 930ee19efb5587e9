#include "platform/Utf8.h"

namespace xyf {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    // A character is at most four bytes: step back over at most three continuation bytes.
    for (int steps = 0; steps < 3 && cut > 0 && IsContinuationByte(text[cut]); ++steps) --cut;
    if (IsContinuationByte(text[cut])) cut = maxBytes;  // not UTF-8 here: a plain byte cut
    return text.substr(0, cut);
}

}  // namespace xyf
