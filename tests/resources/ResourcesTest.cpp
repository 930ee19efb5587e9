#include "resources/Resources.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xyf {
namespace {

constexpr const char* kExe = "/opt/xyf/xingyoufang";

// The path part of a res address, as the scheme handler receives it.
std::string PathOf(const std::string& address) {
    const std::string scheme = "res://";
    EXPECT_EQ(address.rfind(scheme, 0), 0u) << address;
    return address.substr(scheme.size());
}

TEST(ResourceAddress, PlainPathAsItStands) {
    EXPECT_EQ(ResourceAddress(kExe, "ad_top"), "res:///opt/xyf/xingyoufang/ad_top");
}

TEST(ResourceAddress, AnyProgramFolderLeadsBackToTheResource) {
    const std::vector<std::string> exes = {
        kExe,
        "/home/user/my games/xingyoufang",
        "/home/user/游戏/星游坊",
        "/tmp/a%b#c?d/x.bin",
    };
    for (const std::string& exe : exes) {
        const std::string address = ResourceAddress(exe, "ad_top");
        EXPECT_EQ(address.find_first_of(" #?"), std::string::npos) << address;
        for (unsigned char c : address) EXPECT_LT(c, 0x80) << address;
        EXPECT_EQ(ResourceNameOf(PathOf(address), exe), "ad_top") << address;
    }
}

TEST(ResourceNameOf, OnlyANameRightUnderThisExecutable) {
    struct Case {
        const char* path;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases = {
        {"/opt/xyf/xingyoufang/ad_top", "ad_top"},
        {"/opt/xyf/xingyoufang/AD_TOP", "ad_top"},
        {"/opt/xyf/xingyoufang/form", "form"},
        {"/opt/xyf/other/ad_top", std::nullopt},
        {"/opt/xyf/xingyoufang2/ad_top", std::nullopt},
        {"/opt/xyf/xingyoufan/ad_top", std::nullopt},
        {"/opt/xyf/xingyoufang", std::nullopt},
        {"/opt/xyf/xingyoufang/", std::nullopt},
        {"/opt/xyf/xingyoufang/sub/ad_top", std::nullopt},
        {"/opt/xyf/xingyoufang/../xingyoufang/ad_top", std::nullopt},
        {"/opt/xyf/xingyoufang/a%2Fb", std::nullopt},
        {"/opt/xyf/xingyoufang/ad%00top", std::nullopt},
        {"/opt/xyf/xingyoufang/ad%zztop", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ResourceNameOf(c.path, kExe), c.name) << c.path;
    EXPECT_EQ(ResourceNameOf("/ad_top", ""), std::nullopt);
}

TEST(ServeResource, BannerPageFoundOthersRefusedWithReason) {
    const ResourceReply page = ServeResource("/opt/xyf/xingyoufang/ad_top", kExe, "http://site.example/");
    ASSERT_TRUE(page.found) << page.error;
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("http://site.example/475x36.js"), std::string::npos);

    const ResourceReply unknown = ServeResource("/opt/xyf/xingyoufang/nothing", kExe, "http://site.example/");
    EXPECT_FALSE(unknown.found);
    EXPECT_TRUE(unknown.body.empty());
    EXPECT_NE(unknown.error.find("nothing"), std::string::npos) << unknown.error;

    const ResourceReply elsewhere = ServeResource("/usr/bin/other/ad_top", kExe, "http://site.example/");
    EXPECT_FALSE(elsewhere.found);
    EXPECT_TRUE(elsewhere.body.empty());
    EXPECT_FALSE(elsewhere.error.empty());
}

// The page read back as a document: what a browser would build from it.
struct ParsedPage {
    pugi::xml_document doc;
    std::vector<pugi::xml_node> scripts;

    explicit ParsedPage(const std::string& text) {
        const pugi::xml_parse_result r = doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_doctype);
        EXPECT_TRUE(r) << r.description() << "\n" << text;
        for (const pugi::xpath_node& n : doc.select_nodes("//script")) scripts.push_back(n.node());
    }
};

TEST(AdTopPage, LayoutAndTheAdvertisementScript) {
    ParsedPage page(AdTopPage("http://site.example/"));
    const std::string style = page.doc.select_node("//style").node().child_value();
    EXPECT_NE(style.find("background: #c3c3c3"), std::string::npos) << style;
    EXPECT_NE(style.find("margin: 1px 0 0 1px"), std::string::npos) << style;  // top, right, bottom, left
    EXPECT_NE(style.find("overflow: hidden"), std::string::npos) << style;

    const pugi::xml_node table = page.doc.select_node("//body/table").node();
    ASSERT_TRUE(table);
    EXPECT_STREQ(table.attribute("width").value(), "100%");
    EXPECT_STREQ(table.attribute("height").value(), "100");
    EXPECT_STREQ(table.attribute("bgcolor").value(), "#ffffff");

    ASSERT_EQ(page.scripts.size(), 1u);
    EXPECT_STREQ(page.scripts[0].attribute("src").value(), "http://site.example/475x36.js");
    // In the table's cell, at its top: the ad shows in the strip the banner has.
    EXPECT_STREQ(page.scripts[0].parent().name(), "td");
    EXPECT_STREQ(page.scripts[0].parent().attribute("valign").value(), "top");
}

TEST(AdTopPage, HomeSiteTextNeverBecomesMarkup) {
    const std::vector<std::string> sites = {
        "http://x.example/\"></script><script src=\"http://evil.example/e.js\"></script><a href=\"/",
        "http://x.example/'onload='alert(1)'/",
        "http://x.example/?a=1&b=<2>/",
    };
    for (const std::string& site : sites) {
        ParsedPage page(AdTopPage(site));
        ASSERT_EQ(page.scripts.size(), 1u) << site;
        EXPECT_EQ(page.scripts[0].attribute("src").value(), site + "475x36.js");
        EXPECT_EQ(page.doc.select_nodes("//a").size(), 0u) << site;
        EXPECT_FALSE(page.scripts[0].attribute("onload")) << site;
    }
}

// Width and height from a PNG file's header chunk.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
    auto be32 = [&](std::size_t at) {
        return (unsigned(static_cast<unsigned char>(png[at])) << 24) |
               (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) | unsigned(static_cast<unsigned char>(png[at + 3]));
    };
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) return {0, 0};
    return {be32(16), be32(20)};
}

TEST(ProgramIconPng, EverySizeIsASquarePngOfThatSizeOthersNone) {
    for (int size : kProgramIconSizes) {
        const std::optional<std::string> png = ProgramIconPng(size);
        ASSERT_TRUE(png) << size;
        EXPECT_EQ(PngSize(*png), std::make_pair(unsigned(size), unsigned(size))) << size;
    }
    for (int size : {0, 15, 20, 512, -16}) EXPECT_FALSE(ProgramIconPng(size)) << size;
}

TEST(ProgramIconPng, NotServedAsAPage) {
    for (const char* path : {"/opt/xyf/xingyoufang/icons/xingyoufang-16.png", "/opt/xyf/xingyoufang/xingyoufang-16.png",
                             "/opt/xyf/xingyoufang/icons"})
        EXPECT_FALSE(ServeResource(path, kExe, "http://site.example/").found) << path;
}

}  // namespace
}  // namespace xyf

namespace xyf {
namespace {

TEST(AccountPage, ServedWithAStrictPolicyAndNoScriptOfItsOwn) {
    const ResourceReply page = ServeResource("/opt/xyf/xingyoufang/FORM", kExe, "http://site.example/");
    ASSERT_TRUE(page.found) << page.error;
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    ParsedPage parsed(page.body);
    EXPECT_TRUE(parsed.scripts.empty()) << "the script is user content, never part of the page";
    EXPECT_TRUE(parsed.doc.select_node("//table[@id='table']"));
    const std::string policy =
        parsed.doc.select_node("//meta[@http-equiv='Content-Security-Policy']").node().attribute("content").value();
    EXPECT_TRUE(policy.starts_with("default-src 'none'")) << policy;
    EXPECT_NE(AccountPageScript().find("postMessage"), std::string::npos);
    EXPECT_NE(AccountPageStyle().find(".hoveritem"), std::string::npos);
}

TEST(AccountPage, SkinStyleIsValidCssWhateverTheFaceName) {
    struct Case {
        const char* face;
        int points;
        unsigned rgb;
        const char* css;
    } cases[] = {
        {"宋体", 9, 0x123456, "body, td, a:link, a:visited { font-family: \"宋体\"; font-size: 9pt; color: #123456; text-decoration: none }\n"},
        {"a\"b\\c\n}", 12, 0xFF000000u | 0xABCDEF,
         "body, td, a:link, a:visited { font-family: \"a\\22 b\\5c c\\a }\"; font-size: 12pt; color: #abcdef; text-decoration: none }\n"},
        {"Sans", 0, 0, "body, td, a:link, a:visited { font-family: \"Sans\"; font-size: 9pt; color: #000000; text-decoration: none }\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(AccountPageSkinStyle(c.face, c.points, c.rgb), c.css) << c.face;
}

}  // namespace
}  // namespace xyf
