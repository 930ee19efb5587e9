/*
 * Checks how colour texts become colour values and RGB, and how the skin ini file fills a
 * SkinSettings from them. The ini reader uses the same colour texts, so a bad one gives the same
 * error message in both places. Settings tests write a small file, read it into a fresh or preset
 * object and compare the fields.
 */
#include "platform/Error.h"
#include "skin/ColourValue.h"
#include "skin/SkinIni.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

TEST(ColourValue, NamesAndIntegers) {
    struct Case {
        const char* text;
        Rgb rgb;
    };
    // Blue is in the third byte, green in the second and red in the lowest, so 16711680, which is
    // $FF0000, is pure blue. A top byte of $FF marks a system colour with its index in the low
    // byte: $FF00000F is index 15, the button face.
    const Case cases[] = {
        {"clRed", {255, 0, 0}},
        {"CLRED", {255, 0, 0}},
        {"clMoneyGreen", {192, 220, 192}},
        {"clMedGray", {160, 160, 164}},
        {"$00FF00", {0, 255, 0}},
        {"$0000FF", {255, 0, 0}},         // red lives in the lowest byte
        {"16711680", {0, 0, 255}},        // $FF0000
        {"0", {0, 0, 0}},
        {"$00F7F2EE", {238, 242, 247}},
        {"clbtnface", {240, 240, 240}},   // system colours map to a light theme
        {"clBtnShadow", {160, 160, 160}},
        {"clBtnHighLight", {255, 255, 255}},
        {"clMenu", {240, 240, 240}},
        {"clInfoBk", {255, 255, 225}},
        {"$FF00000F", {240, 240, 240}},   // a system colour written as its integer
    };
    for (const auto& c : cases) {
        auto rgb = ColourToRgb(ParseColourValue(c.text));
        // Stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(rgb.has_value()) << c.text;
        EXPECT_EQ(*rgb, c.rgb) << c.text;
    }
    EXPECT_EQ(ParseColourValue("clbtnface"), ParseColourValue("clBtnFace"));
    // These two names parse without an error but have no RGB value, so callers have to check the
    // result before using it.
    EXPECT_FALSE(ColourToRgb(ParseColourValue("clNone")).has_value());
    EXPECT_FALSE(ColourToRgb(ParseColourValue("cldefault")).has_value());
}

TEST(ColourValue, RejectsOtherTexts) {
    for (const char* bad : {"", "red", "clRedd", "$", "12px", "$GG", "#FF0000"}) {
        try {
            ParseColourValue(bad);
            // Records the failure and goes on, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
}

TEST(SkinIni, MissingFileGivesDefaults) {
    test::TempDir dir;
    SkinSettings s;
    ReadSkinIni(dir / "none.ini", s);
    EXPECT_EQ(s.font.name, "Verdana");
    EXPECT_EQ(s.font.size, 9);
    EXPECT_EQ(s.font.colour, 0);
    EXPECT_EQ(s.colours.face, SystemColour(15));
    EXPECT_EQ(s.colours.shadow, SystemColour(16));
    EXPECT_EQ(s.colours.light, SystemColour(20));
    EXPECT_EQ(s.colours.menuShadow, SystemColour(16));
    EXPECT_EQ(s.colours.menuFace, SystemColour(4));
}

TEST(SkinIni, ReadsEveryKey) {
    test::TempDir dir;
    // Section and key names match in any case, as [font], SIZE and [COLOR] show. The size may be
    // hexadecimal: $0A is 10.
    test::WriteFile(dir / "s.ini",
                    "[font]\nname=Noto Sans CJK SC\nSIZE=$0A\nColor=clNavy\n"
                    "[COLOR]\nFace=$00FF00\nShadow=16711680\nLight=clwhite\nMenuShadow=clGray\nMenuFace=255\n");
    SkinSettings s;
    ReadSkinIni(dir / "s.ini", s);
    EXPECT_EQ(s.font.name, "Noto Sans CJK SC");
    EXPECT_EQ(s.font.size, 10);
    EXPECT_EQ(*ColourToRgb(s.font.colour), (Rgb{0, 0, 128}));
    EXPECT_EQ(*ColourToRgb(s.colours.face), (Rgb{0, 255, 0}));
    EXPECT_EQ(*ColourToRgb(s.colours.shadow), (Rgb{0, 0, 255}));
    EXPECT_EQ(*ColourToRgb(s.colours.light), (Rgb{255, 255, 255}));
    EXPECT_EQ(*ColourToRgb(s.colours.menuShadow), (Rgb{128, 128, 128}));
    EXPECT_EQ(*ColourToRgb(s.colours.menuFace), (Rgb{255, 0, 0}));
}

TEST(SkinIni, BadColourStopsAtItsKeyAndKeepsEarlierValues) {
    test::TempDir dir;
    test::WriteFile(dir / "s.ini", "[Font]\nName=Foo\nSize=12\n[Color]\nFace=clRed\nShadow=dark\nLight=clBlue\n");
    SkinSettings s;
    // Preset to values that are not the defaults, so the checks below can tell an untouched field
    // from one reset to its default.
    s.colours.shadow = ColourOf({7, 8, 9});
    s.colours.light = ColourOf({1, 2, 3});
    s.colours.menuFace = ColourOf({4, 5, 6});
    try {
        ReadSkinIni(dir / "s.ini", s);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'dark' is not a valid integer value");
    }
    EXPECT_EQ(s.font.name, "Foo");
    EXPECT_EQ(s.font.size, 12);
    EXPECT_EQ(*ColourToRgb(s.colours.face), (Rgb{255, 0, 0}));
    EXPECT_EQ(*ColourToRgb(s.colours.shadow), (Rgb{7, 8, 9}));
    // clBlue is valid, but Light comes after the bad Shadow and is no longer read. Face came
    // before it and keeps its new value.
    EXPECT_EQ(*ColourToRgb(s.colours.light), (Rgb{1, 2, 3}));
    EXPECT_EQ(*ColourToRgb(s.colours.menuFace), (Rgb{4, 5, 6}));
}

// Unlike a bad colour, a bad size raises no error and reading goes on with 9.
TEST(SkinIni, InvalidSizeFallsBackToDefault) {
    test::TempDir dir;
    test::WriteFile(dir / "s.ini", "[Font]\nSize=big\n");
    SkinSettings s;
    ReadSkinIni(dir / "s.ini", s);
    EXPECT_EQ(s.font.size, 9);
}

}  // namespace
}  // namespace xyf
