/*
 * Exercises the favourites and recently played lists, which live as two folders inside the
 * profile's second top-level folder. Missing folders are built on first use, so the tests start
 * from complete, damaged and rootless documents alike. Changes to favourites are saved at once and
 * are checked by loading the file into a second store. Changes to the recent list stay in memory
 * and only notify the view.
 */
#include "profiles/GameLists.h"

#include "TestUtil.h"
#include "profiles/FakePrompter.h"
#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace xyf {
namespace {

using test::FakeView;
using test::TempDir;

std::vector<std::string> Locations(pugi::xml_node list) {
    std::vector<std::string> out;
    for (pugi::xml_node e = list.first_child(); e; e = e.next_sibling()) out.push_back(Attr(e, "location"));
    return out;
}

class GameListsTest : public ::testing::Test {
protected:
    void SetUp() override { store.SetPath(store.DefaultProfilePath()); }
    // The profile as stored on disk.
    std::unique_ptr<ProfileStore> Reloaded() {
        // A fresh store shows what reached the disk, not what the fixture's store has in memory.
        // The caller has to keep it alive while using a GameLists or any node that comes from it.
        auto again = std::make_unique<ProfileStore>(dir.Path());
        again->SetPath(store.Path());
        EXPECT_TRUE(again->LoadProfile());
        return again;
    }

    TempDir dir;
    ProfileStore store{dir.Path()};
    FakeView view;
    GameLists lists{store, view};
};

TEST_F(GameListsTest, EnsureProfileFoldersBuildsSkeletonInMemoryOnly) {
    pugi::xml_node folder = lists.EnsureProfileFolders();
    EXPECT_EQ(folder, ElementAt(store.Document().Root(), 1));
    EXPECT_EQ(ElementCount(folder), 2u);
    EXPECT_FALSE(HasAttr(store.Document().Root(), "password"));
    EXPECT_FALSE(std::filesystem::exists(store.Path())) << "not saved";
    // A second call finds the same folder and adds nothing. The two top-level nodes are the
    // declaration and the root.
    EXPECT_EQ(lists.EnsureProfileFolders(), folder);
    EXPECT_EQ(store.Document().TopLevelCount(), 2u);
}

TEST_F(GameListsTest, DamagedRootGetsMissingFoldersBehindExistingOnes) {
    // Only the accounts folder exists here. Folders are found by position, so the missing one has
    // to be appended behind it; put in front, it would turn the accounts into game lists.
    ASSERT_TRUE(store.LoadProfileBytes(
        Scramble("<?xml version=\"1.0\"?><folder><folder><item location=\"L\" user=\"u\"/></folder></folder>")));
    lists.AddMyGame("F\\G\\", false);
    EXPECT_TRUE(store.Accounts().Find("L", "u")) << "existing folder kept in place";
    EXPECT_EQ(Locations(lists.MyGames()), std::vector<std::string>{"F\\G\\"});

    ASSERT_TRUE(store.LoadProfileBytes(Scramble("<?xml version=\"1.0\"?><folder/>")));
    // Merely asking for the recent list completes the root, so this call has to come before the
    // count of 2 below.
    EXPECT_EQ(ElementCount(lists.RecentGames()), 0u);
    EXPECT_EQ(ElementCount(store.Document().Root()), 2u);
}

TEST_F(GameListsTest, ProfileWithoutDeclarationGetsASkeletonThatReadsBack) {
    ASSERT_TRUE(store.LoadProfileBytes(Scramble("<folder><folder/><folder><folder/><folder/></folder></folder>")));
    // The folders in the text are complete, yet without a declaration they are not found. Adding a
    // favourite must therefore build a document with a declaration, or the saved file could not be
    // read back.
    EXPECT_FALSE(store.Document().Root()) << "no declaration: no root";
    lists.AddMyGame("F\\G\\", false);
    auto disk = Reloaded();
    GameLists onDisk(*disk, view);
    EXPECT_EQ(Locations(onDisk.MyGames()), std::vector<std::string>{"F\\G\\"});
}

TEST_F(GameListsTest, AddMyGameOnceWithMessagesAndSave) {
    view.answers = {kResultOk, kResultOk};
    lists.AddMyGame("休闲游戏\\连连看\\", true);
    lists.AddMyGame("休闲游戏\\连连看\\", true);

    ASSERT_EQ(view.boxes.size(), 2u);
    EXPECT_EQ(view.boxes[0].text, "收藏 连连看 成功!");
    EXPECT_EQ(view.boxes[1].text, "您已经收藏了该游戏，请不要重复收藏！");
    for (const auto& b : view.boxes) {
        EXPECT_EQ(b.caption, "提示");
        EXPECT_EQ(b.buttons, MessageButtons::Ok);
    }
    // The second call reported a duplicate, so the view was told of one addition only.
    EXPECT_EQ(view.added, std::vector<std::string>{"休闲游戏\\连连看\\"});
    pugi::xml_node entry = ElementAt(lists.MyGames(), 0);
    EXPECT_EQ(ElementCount(lists.MyGames()), 1u);
    EXPECT_EQ(Attr(entry, "caption"), "连连看");

    auto disk = Reloaded();
    GameLists onDisk(*disk, view);
    EXPECT_EQ(Locations(onDisk.MyGames()), std::vector<std::string>{"休闲游戏\\连连看\\"});

    // Notify off: silent, also for the duplicate. Case counts.
    view.boxes.clear();
    lists.AddMyGame("休闲游戏\\连连看\\", false);
    lists.AddMyGame("http://Demo/", false);
    lists.AddMyGame("http://demo/", false);
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(Locations(lists.MyGames()),
              (std::vector<std::string>{"休闲游戏\\连连看\\", "http://Demo/", "http://demo/"}));
    // A location without backslashes has no last part to take, so the whole of it becomes the
    // caption.
    EXPECT_EQ(Attr(ElementAt(lists.MyGames(), 2), "caption"), "http://demo/");
}

// Fills the recently played list with n entries R0..R(n-1), front first.
void FillRecent(pugi::xml_node list, int n) {
    for (int i = 0; i < n; ++i) {
        pugi::xml_node e = list.append_child("item");
        SetAttr(e, "location", "R" + std::to_string(i));
        SetAttr(e, "caption", "c" + std::to_string(i));
    }
}

TEST_F(GameListsTest, RecentGamesMoveToFrontAndStayAtTen) {
    FillRecent(lists.RecentGames(), 10);
    // The list is full, so the new entry makes eleven and the last one, R9, is dropped.
    lists.AddRecentGame("F\\新\\");
    std::vector<std::string> got = Locations(lists.RecentGames());
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got.front(), "F\\新\\");
    EXPECT_EQ(got.back(), "R8") << "the previous tenth entry is gone";
    EXPECT_EQ(Attr(ElementAt(lists.RecentGames(), 0), "caption"), "新");

    // Already listed (third): moves to the front with its caption, count unchanged.
    lists.AddRecentGame("R1");
    got = Locations(lists.RecentGames());
    EXPECT_EQ(got.size(), 10u);
    EXPECT_EQ((std::vector<std::string>(got.begin(), got.begin() + 4)),
              (std::vector<std::string>{"R1", "F\\新\\", "R0", "R2"}));
    EXPECT_EQ(Attr(ElementAt(lists.RecentGames(), 0), "caption"), "c1");
    // One notice for each call, whether the game was new or just moved.
    EXPECT_EQ(view.recentChanges, 2);
    EXPECT_FALSE(std::filesystem::exists(store.Path())) << "not saved here";
}

TEST_F(GameListsTest, OverlongStoredRecentListLosesOneEntryPerNewGame) {
    FillRecent(lists.RecentGames(), 12);
    // Inserting N1 makes 13 entries and pushes R9 to index 10. Just that entry is removed, which
    // leaves 12 with R10 in its place, so a list that is too long stays at its length and is not
    // cut to ten.
    lists.AddRecentGame("N1");
    std::vector<std::string> got = Locations(lists.RecentGames());
    ASSERT_EQ(got.size(), 12u);
    EXPECT_EQ(got[0], "N1");
    EXPECT_EQ(std::count(got.begin(), got.end(), "R9"), 0) << "position 10 after insertion was R9";
    EXPECT_EQ(got[10], "R10");
}

TEST_F(GameListsTest, RemoveListEntryDeletesTellsViewAndSaves) {
    lists.AddMyGame("A", false);
    lists.AddMyGame("B", false);
    // The view reads the location from the node it is handed, so it has to be told before the node
    // is destroyed.
    lists.RemoveListEntry(ElementAt(lists.MyGames(), 0));
    EXPECT_EQ(view.removed, std::vector<std::string>{"A"});
    EXPECT_EQ(Locations(lists.MyGames()), std::vector<std::string>{"B"});
    auto disk = Reloaded();
    GameLists onDisk(*disk, view);
    EXPECT_EQ(Locations(onDisk.MyGames()), std::vector<std::string>{"B"});
    // An empty node is ignored: the view hears of no further removal.
    lists.RemoveListEntry(pugi::xml_node());
    EXPECT_EQ(view.removed.size(), 1u);
}

}  // namespace
}  // namespace xyf
