/*
 * Tests loading the scrambled games.xml and the mapping between nodes and backslash-separated
 * locations in both directions. The fixture writes one sample catalogue to a temporary folder and
 * loads it; the tests then pick nodes by position and compare them with what the lookups return.
 * The last test replaces or removes the file and loads again on the same object.
 */
#include "catalogue/Catalogue.h"

#include "TestUtil.h"
#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

using test::TempDir;
using test::WriteFile;

// Positions matter, because the tests use ElementAt. In the first folder, 0 is the coded game, 1
// the direct address, 2 the folder without caption and 3 the folder "a"; at the root, 1 and 2
// share one caption.
constexpr const char* kGames =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<games caption=\"全部\" version=\"2024.1\">\r\n"
    "  <folder caption=\"休闲游戏\">\r\n"
    "    <item caption=\"连连看\" url=\"http://demo/llk\" check=\"code\" infoUrl=\"http://demo/i\"/>\r\n"
    "    <item caption=\"直达\" location=\"http://demo/direct\"/>\r\n"
    "    <folder><item caption=\"无名里\"/></folder>\r\n"
    "    <folder caption=\"a\"><item caption=\"深\"/></folder>\r\n"
    "  </folder>\r\n"
    "  <folder caption=\"同名\"><item caption=\"one\"/></folder>\r\n"
    "  <folder caption=\"同名\"><item caption=\"two\"/></folder>\r\n"
    "</games>\r\n";

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "games.xml", Scramble(kGames));
        cat.LoadCatalogue();
        ASSERT_TRUE(cat.Root());
    }
    pugi::xml_node Folder() { return ElementAt(cat.Root(), 0); }

    // Declared before cat, whose initializer reads dir.Path(); members are built in the order of
    // declaration.
    TempDir dir;
    Catalogue cat{dir.Path()};
};

TEST_F(CatalogueTest, LoadsScrambledFileAndKeepsChineseCaptions) {
    EXPECT_EQ(cat.FilePath(), dir / "games.xml");
    EXPECT_EQ(cat.Version(), "2024.1");
    EXPECT_EQ(Attr(Folder(), "caption"), "休闲游戏");
    EXPECT_EQ(Attr(ElementAt(Folder(), 0), "caption"), "连连看");
    EXPECT_TRUE(IsFolder(Folder()));
    EXPECT_FALSE(IsFolder(ElementAt(Folder(), 0)));
}

// The path joins the captions below the root, each followed by a backslash, so the root's "全部"
// does not appear. A location attribute takes the place of the path, and an empty node gives an
// empty string.
TEST_F(CatalogueTest, GameLocationIsLocationOrCaptionPathWithoutRootCaption) {
    pugi::xml_node llk = ElementAt(Folder(), 0);
    EXPECT_EQ(GameLocation(llk), "休闲游戏\\连连看\\");
    EXPECT_EQ(cat.FindCatalogueNode(GameLocation(llk)), llk);
    EXPECT_EQ(GameLocation(ElementAt(Folder(), 1)), "http://demo/direct");
    // A folder without caption shows as untitled but adds nothing to the path.
    pugi::xml_node untitled = ElementAt(Folder(), 2);
    EXPECT_EQ(DisplayCaption(untitled), "无标题");
    EXPECT_EQ(GameLocation(ElementAt(untitled, 0)), "休闲游戏\\无名里\\");
    EXPECT_EQ(GameLocation(cat.Root()), "");
    EXPECT_EQ(GameLocation(pugi::xml_node()), "");

    // A list entry without location walks its own document and stops at its root.
    pugi::xml_document other;
    // Neither outer folder has a caption, so only the item's own "G" reaches the path.
    pugi::xml_node entry = other.append_child("folder").append_child("folder").append_child("item");
    entry.append_attribute("caption") = "G";
    EXPECT_EQ(GameLocation(entry), "G\\");
}

TEST_F(CatalogueTest, FindCatalogueNodeFollowsCaptionSegments) {
    pugi::xml_node folder = Folder();
    // Each segment must end in a backslash to be followed. So "休闲游戏\a" stops at the first folder
    // although it has a child "a", while "休闲游戏\a\深\" goes through that child to its item.
    struct Case {
        std::string location;
        pugi::xml_node expected;
    } cases[] = {
        {"休闲游戏\\", folder},
        {"休闲游戏\\a", folder},              // a last lone byte is ignored
        {"休闲游戏\\ab", {}},                 // two bytes without backslash: none
        {"休闲游戏\\中", {}},                 // one Chinese character is more than one byte
        {"休闲游戏\\a\\深\\", ElementAt(ElementAt(folder, 3), 0)},
        {"http://demo/direct", {}},           // a direct address names no node
        {"休闲游戏\\连连看\\", ElementAt(folder, 0)},
        {"休闲游戏\\连连看", {}},
        {"休闲游戏\\不存在\\连连看\\", {}},
        {"同名\\two\\", {}},                  // only the first of two equal folders is searched
        {"同名\\one\\", ElementAt(ElementAt(cat.Root(), 1), 0)},
        {"全部\\休闲游戏\\", {}},             // the root's caption is not a segment
    };
    for (const Case& c : cases) EXPECT_EQ(cat.FindCatalogueNode(c.location), c.expected) << c.location;
    EXPECT_EQ(FindChildByCaption(cat.Root(), "同名"), ElementAt(cat.Root(), 1));
    // "连连" is only the beginning of "连连看"; a caption must match as a whole.
    EXPECT_FALSE(FindChildByCaption(folder, "连连"));
}

// One closing backslash is dropped, then the text after the last remaining one is taken: "F\G\"
// becomes "F\G" and gives "G". A text without a backslash comes back whole, and two backslashes
// alone give an empty caption.
TEST(CaptionFromLocation, TakesLastSegment) {
    struct Case {
        const char* location;
        const char* caption;
    } cases[] = {
        {"F\\G\\", "G"},     {"休闲\\连连看\\", "连连看"}, {"http://x/y", "http://x/y"},
        {"F\\G", "G"},       {"G\\", "G"},                 {"\\", ""},
        {"", ""},            {"a\\b\\c\\", "c"},           {"\\\\", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CaptionFromLocation(c.location), c.caption) << c.location;
}

// Loading again on a filled object treats the two failures differently: with no file the old
// catalogue stays usable, while a file that cannot be read as a scrambled catalogue discards it.
TEST_F(CatalogueTest, MissingFileKeepsContentBadFileEmptiesIt) {
    std::filesystem::remove(dir / "games.xml");
    cat.LoadCatalogue();
    EXPECT_EQ(cat.Version(), "2024.1") << "no file: previous content stays";

    WriteFile(dir / "games.xml", kGames);  // stored unscrambled
    cat.LoadCatalogue();
    EXPECT_EQ(cat.Document().TopLevelCount(), 1u);
    EXPECT_FALSE(cat.FindCatalogueNode("休闲游戏\\"));

    // Without a declaration the root is not found.
    WriteFile(dir / "games.xml", Scramble("<games><folder caption=\"F\"/></games>"));
    cat.LoadCatalogue();
    // The text was scrambled properly and has a folder "F", so the absent declaration alone makes
    // both lookups fail.
    EXPECT_FALSE(cat.Root());
    EXPECT_FALSE(cat.FindCatalogueNode("F\\"));
}

}  // namespace
}  // namespace xyf
