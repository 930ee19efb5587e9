/*
 * Checks zoom levels per game location as they are kept, reread from disk and read from damaged
 * input. Keep changes the profile document and writes it to the store's path without a separate
 * save call, so a second store can load the result. Levels sit in a third element under the root,
 * behind accounts and lists, whose positions must not move.
 */
#include "profiles/GameZoom.h"

#include "TestUtil.h"
#include "profiles/FakePrompter.h"
#include "profiles/ProfileEntries.h"

#include <gtest/gtest.h>

#include <memory>

namespace xyf {
namespace {

using test::FakeView;
using test::TempDir;

class GameZoomTest : public ::testing::Test {
protected:
    // Without a path a save writes nothing, so the reload in the first test depends on this.
    void SetUp() override { store.SetPath(store.DefaultProfilePath()); }

    // Construction follows this order: the lists need the store, and the levels need both.
    TempDir dir;
    ProfileStore store{dir.Path()};
    FakeView view;
    GameLists lists{store, view};
    GameZoomLevels zoom{store, lists};
};

// Kept levels reach the file and come back from it; the accounts and lists stay where older
// readers look for them, first and second under the root.
TEST_F(GameZoomTest, LevelsAreKeptInTheProfileBehindTheFoldersOlderReadersKnow) {
    EXPECT_EQ(zoom.Level("休闲游戏\\连连看\\"), 100);
    zoom.Keep("休闲游戏\\连连看\\", 150);
    zoom.Keep("棋牌\\象棋\\", 67);
    // A second Keep for one location replaces 67 with 75 instead of adding another entry.
    zoom.Keep("棋牌\\象棋\\", 75);

    ProfileStore again(dir.Path());
    again.SetPath(store.Path());
    ASSERT_TRUE(again.LoadProfile());
    FakeView otherView;
    GameLists otherLists(again, otherView);
    GameZoomLevels read(again, otherLists);
    EXPECT_EQ(read.Level("休闲游戏\\连连看\\"), 150);
    EXPECT_EQ(read.Level("棋牌\\象棋\\"), 75);
    EXPECT_EQ(read.Level("休闲游戏\\连连看"), 100) << "locations compare as exact text";

    pugi::xml_node root = again.Document().Root();
    ASSERT_EQ(ElementCount(root), 3u);
    EXPECT_STREQ(ElementAt(root, 2).name(), "zoom");
    EXPECT_EQ(ElementCount(ElementAt(root, 1)), 2u) << "the two game lists";
    // Back to 100: the entry goes.
    read.Keep("棋牌\\象棋\\", 100);
    // Two locations were kept, so one entry remains; a leftover 67 entry would make it two.
    EXPECT_EQ(ElementCount(ElementAt(root, 2)), 1u);
}

TEST_F(GameZoomTest, ALevelAddedToAnAccountsProfileGoesAfterItsFolders) {
    // A profile with saved accounts only (a damaged one): the lists' folder is made first.
    ASSERT_TRUE(store.Document().LoadFromText("<?xml version=\"1.0\"?><folder><folder><item location=\"g\" user=\"u\"/></folder></folder>"));
    zoom.Keep("g", 125);
    pugi::xml_node root = store.Document().Root();
    ASSERT_EQ(ElementCount(root), 3u);
    EXPECT_EQ(SavedAccounts::Of(store.Document()).List().size(), 1u);
    EXPECT_EQ(ElementCount(ElementAt(root, 1)), 2u);
    EXPECT_EQ(zoom.Level("g"), 125);
}

TEST_F(GameZoomTest, StoredLevelsThatAreNoNumberOrOutOfRange) {
    ASSERT_TRUE(store.Document().LoadFromText(
        "<?xml version=\"1.0\"?><folder><folder/><folder><folder/><folder/></folder><zoom>"
        "<item location=\"a\" level=\"x\"/><item location=\"b\" level=\"1000\"/><item location=\"c\" level=\"10\"/>"
        "<item location=\"d\" level=\"\"/><item location=\"e\" level=\"120px\"/></zoom></folder>"));
    EXPECT_EQ(zoom.Level("a"), 100);
    // Numbers outside 50 to 300 are pulled to the nearer bound: 1000 gives 300 and 10 gives 50.
    EXPECT_EQ(zoom.Level("b"), 300);
    EXPECT_EQ(zoom.Level("c"), 50);
    EXPECT_EQ(zoom.Level("d"), 100);
    // The whole text must be a number; the leading 120 of "120px" is not used.
    EXPECT_EQ(zoom.Level("e"), 100);
}

}  // namespace
}  // namespace xyf
