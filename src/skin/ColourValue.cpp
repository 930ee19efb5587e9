#include "skin/ColourValue.h"

#include "platform/Error.h"
#include "settings/IniFile.h"

#include <array>
#include <cctype>

namespace xyf {

namespace {

struct NamedColour {
    const char* name;
    ColourValue value;
};

constexpr ColourValue Fixed(int r, int g, int b) { return r | (g << 8) | (b << 16); }

constexpr std::array<NamedColour, 52> kNames{{
    {"clBlack", Fixed(0, 0, 0)},
    {"clMaroon", Fixed(128, 0, 0)},
    {"clGreen", Fixed(0, 128, 0)},
    {"clOlive", Fixed(128, 128, 0)},
    {"clNavy", Fixed(0, 0, 128)},
    {"clPurple", Fixed(128, 0, 128)},
    {"clTeal", Fixed(0, 128, 128)},
    {"clGray", Fixed(128, 128, 128)},
    {"clSilver", Fixed(192, 192, 192)},
    {"clRed", Fixed(255, 0, 0)},
    {"clLime", Fixed(0, 255, 0)},
    {"clYellow", Fixed(255, 255, 0)},
    {"clBlue", Fixed(0, 0, 255)},
    {"clFuchsia", Fixed(255, 0, 255)},
    {"clAqua", Fixed(0, 255, 255)},
    {"clWhite", Fixed(255, 255, 255)},
    {"clMoneyGreen", Fixed(192, 220, 192)},
    {"clSkyBlue", Fixed(166, 202, 240)},
    {"clCream", Fixed(255, 251, 240)},
    {"clMedGray", Fixed(160, 160, 164)},
    {"clScrollBar", SystemColour(0)},
    {"clBackground", SystemColour(1)},
    {"clActiveCaption", SystemColour(2)},
    {"clInactiveCaption", SystemColour(3)},
    {"clMenu", SystemColour(4)},
    {"clWindow", SystemColour(5)},
    {"clWindowFrame", SystemColour(6)},
    {"clMenuText", SystemColour(7)},
    {"clWindowText", SystemColour(8)},
    {"clCaptionText", SystemColour(9)},
    {"clActiveBorder", SystemColour(10)},
    {"clInactiveBorder", SystemColour(11)},
    {"clAppWorkSpace", SystemColour(12)},
    {"clHighlight", SystemColour(13)},
    {"clHighlightText", SystemColour(14)},
    {"clBtnFace", SystemColour(15)},
    {"clBtnShadow", SystemColour(16)},
    {"clGrayText", SystemColour(17)},
    {"clBtnText", SystemColour(18)},
    {"clInactiveCaptionText", SystemColour(19)},
    {"clBtnHighlight", SystemColour(20)},
    {"cl3DDkShadow", SystemColour(21)},
    {"cl3DLight", SystemColour(22)},
    {"clInfoText", SystemColour(23)},
    {"clInfoBk", SystemColour(24)},
    {"clHotLight", SystemColour(26)},
    {"clGradientActiveCaption", SystemColour(27)},
    {"clGradientInactiveCaption", SystemColour(28)},
    {"clMenuHighlight", SystemColour(29)},
    {"clMenuBar", SystemColour(30)},
    {"clNone", clNone},
    {"clDefault", clDefault},
}};

// A calm light desktop theme stands in for the system colour scheme.
constexpr std::array<Rgb, 31> kSystemRgb{{
    {200, 200, 200},  // scroll bar
    {0, 99, 177},     // desktop
    {153, 180, 209},  // active caption
    {191, 205, 219},  // inactive caption
    {240, 240, 240},  // menu
    {255, 255, 255},  // window
    {100, 100, 100},  // window frame
    {0, 0, 0},        // menu text
    {0, 0, 0},        // window text
    {0, 0, 0},        // caption text
    {180, 180, 180},  // active border
    {244, 247, 252},  // inactive border
    {171, 171, 171},  // application work space
    {0, 120, 215},    // highlight
    {255, 255, 255},  // highlight text
    {240, 240, 240},  // button face
    {160, 160, 160},  // button shadow
    {109, 109, 109},  // grey text
    {0, 0, 0},        // button text
    {0, 0, 0},        // inactive caption text
    {255, 255, 255},  // button highlight
    {105, 105, 105},  // 3-D dark shadow
    {227, 227, 227},  // 3-D light
    {0, 0, 0},        // info text
    {255, 255, 225},  // info background
    {0, 0, 0},        // (no colour at this index)
    {0, 102, 204},    // hot light
    {185, 209, 234},  // gradient active caption
    {215, 228, 242},  // gradient inactive caption
    {0, 120, 215},    // menu highlight
    {240, 240, 240},  // menu bar
}};

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<ColourValue> ColourFromName(std::string_view name) {
    for (const auto& n : kNames)
        if (SameNoCase(n.name, name)) return n.value;
    return std::nullopt;
}

ColourValue ParseColourValue(const std::string& text) {
    if (auto named = ColourFromName(text)) return *named;
    // Integers as the settings read them: "$" hexadecimal or decimal, 32-bit.
    if (auto n = ParseIniInteger(text)) return static_cast<ColourValue>(*n);
    throw Error(FormatText("'%s' is not a valid integer value", {text}));
}

std::optional<Rgb> ColourToRgb(ColourValue value) {
    if (value == clNone || value == clDefault) return std::nullopt;
    auto u = static_cast<std::uint32_t>(value);
    if ((u & 0xFF000000u) == 0xFF000000u) {
        std::uint32_t index = u & 0xFFu;
        if (index < kSystemRgb.size()) return kSystemRgb[index];
        return Rgb{};
    }
    return Rgb{static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>((u >> 8) & 0xFF),
               static_cast<std::uint8_t>((u >> 16) & 0xFF)};
}

}  // namespace xyf
