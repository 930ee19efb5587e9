#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xyf {

// A colour as skin files write it: red in the lowest byte, green next, blue in the third. Values
// with the top byte 0xFF name a system colour by its index in the low byte; clNone and clDefault
// stand for "no colour" and "the control's own colour".
using ColourValue = std::int32_t;

inline constexpr ColourValue clNone = 0x1FFFFFFF;
inline constexpr ColourValue clDefault = 0x20000000;
inline constexpr ColourValue kSystemColourFlag = static_cast<ColourValue>(0xFF000000u);

inline constexpr ColourValue SystemColour(int index) { return kSystemColourFlag | index; }

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr ColourValue ColourOf(Rgb c) { return c.r | (c.g << 8) | (c.b << 16); }

// The colour of a name such as "clBtnFace" (letter case ignored); nothing for unknown names.
std::optional<ColourValue> ColourFromName(std::string_view name);

// A colour name or an integer (decimal, or hexadecimal after "$"). Throws Error
// "'%s' is not a valid integer value" for anything else.
ColourValue ParseColourValue(const std::string& text);

// What a colour looks like on screen. System colours follow a fixed light theme; clNone and
// clDefault have no colour of their own.
std::optional<Rgb> ColourToRgb(ColourValue value);

}  // namespace xyf
