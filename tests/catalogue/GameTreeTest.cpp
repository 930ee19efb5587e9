/*
 * Exercises the side bar's tree: filling levels on demand, reacting to presses, refusing outdated
 * row ids and following changes to the two game lists. Rows are named by ids that go dead when
 * their row is deleted or the tree is loaded again. Changes to the lists reach the tree through
 * the fixture's view, so the tests alter the lists and then look at the rows. The last test uses a
 * very deep catalogue to hold every walk to a loop.
 */
#include "SideBarFixture.h"

#include <vector>

namespace xyf {
namespace {

using Strings = std::vector<std::string>;
using test::SideBarFixture;
using Press = GameTree::PressAction;
using Button = GameTree::Button;

TEST_F(SideBarFixture, LoadShowsFixedRowsThenCatalogueTopLevelOnly) {
    EXPECT_EQ(Shown(), (Strings{"0:0:最近玩过的游戏", "0:0:我的游戏", "0:0:休闲", "0:2:直达", "0:2:无标题", "0:2:Tetris"}));
    // Two fixed rows and the four top-level catalogue entries make six; the three children of 休闲
    // are not counted yet.
    EXPECT_EQ(tree.RowCount(), 6u) << "deeper levels are filled on first expand";

    // Empty catalogue: only the two fixed folders.
    Catalogue empty{dir.Path()};
    // Nothing was loaded into this catalogue, so its root gives no rows, and the earlier rows must
    // not survive the second Load.
    tree.Load(lists.RecentGames(), lists.MyGames(), empty.Root());
    EXPECT_EQ(Shown(), (Strings{"0:0:最近玩过的游戏", "0:0:我的游戏"}));
}

TEST_F(SideBarFixture, PressTogglesFoldersWithAnyButtonAndActsOnGames) {
    const RowId leisure = Find("休闲");
    // The result only says what the caller has to do next. The folder itself has already been
    // toggled, as the rows below show.
    EXPECT_EQ(tree.Press(leisure, Button::kRight, false), Press::kNone) << "no menu for folders";
    EXPECT_EQ(Shown(), (Strings{"0:0:最近玩过的游戏", "0:0:我的游戏", "0:1:休闲", "1:2:连连看", "1:0:棋牌", "1:0:空",
                                "0:2:直达", "0:2:无标题", "0:2:Tetris"}));
    const std::size_t rows = tree.RowCount();
    EXPECT_EQ(tree.Press(Find("空"), Button::kLeft, false), Press::kNone);
    EXPECT_EQ(tree.Icon(Find("空")), GameTree::kIconFolder) << "an empty folder does not open";
    // The three presses on this folder open it (right), close it (middle) and open it again
    // (left).
    EXPECT_EQ(tree.Press(leisure, Button::kMiddle, false), Press::kNone);
    EXPECT_EQ(tree.Icon(leisure), GameTree::kIconFolder);
    tree.Press(leisure, Button::kLeft, false);
    // A second fill on reopening would add the three children twice and give 12 rows instead of 9.
    EXPECT_EQ(tree.RowCount(), rows) << "a level is filled once and kept";

    const RowId game = Find("连连看");
    tree.Select(leisure);
    EXPECT_EQ(tree.Press(game, Button::kRight, false), Press::kOpenMenu);
    EXPECT_EQ(tree.Selection(), std::vector<RowId>{game}) << "only the right-clicked game is selected";
    // With the left button the last argument decides: true launches the game and clears the
    // selection, false asks for nothing. The right button opens the menu either way.
    EXPECT_EQ(tree.Press(game, Button::kLeft, true), Press::kLaunch);
    EXPECT_TRUE(tree.Selection().empty());
    EXPECT_EQ(tree.Press(game, Button::kLeft, false), Press::kNone);
    EXPECT_EQ(tree.Press(game, Button::kRight, true), Press::kOpenMenu);
    EXPECT_EQ(tree.Press(RowId{}, Button::kLeft, true), Press::kNone);
}

TEST_F(SideBarFixture, StaleRowIdsAreRefusedAfterDeleteAndRebuild) {
    tree.Press(Find("休闲"), Button::kLeft, false);
    const RowId game = Find("连连看");
    const RowId folder = Find("棋牌");
    // Opening the folder creates the inner row, so that there is a subtree for DeleteRow to take
    // along.
    tree.Expand(folder);
    const RowId inner = Find("象棋类");
    tree.DeleteRow(folder);
    EXPECT_FALSE(tree.Valid(folder));
    EXPECT_FALSE(tree.Valid(inner)) << "the subtree goes with its row";
    EXPECT_TRUE(tree.Valid(game));

    // A catalogue refresh: every old id is dead, even where its slot is used again.
    tree.Select(game);
    Reload();
    tree.Press(Find("休闲"), Button::kLeft, false);
    EXPECT_FALSE(tree.Valid(game));
    EXPECT_FALSE(tree.Node(game));
    EXPECT_EQ(tree.Caption(game), "");
    EXPECT_TRUE(tree.Selection().empty());
    EXPECT_EQ(tree.Press(game, Button::kLeft, true), Press::kNone);
    tree.DeleteRow(game);  // harmless
    tree.Expand(inner);
    // Six top-level rows and the three children of 休闲. The calls with dead ids above neither
    // removed a row nor filled one.
    EXPECT_EQ(tree.RowCount(), 9u);
}

TEST_F(SideBarFixture, ListOperationsUpdateTheFixedRows) {
    lists.AddMyGame("休闲\\连连看\\", true);
    lists.AddMyGame("http://demo/direct", false);
    const RowId mine = tree.MyGamesRow();
    EXPECT_FALSE(tree.Expanded(mine)) << "adding does not open the folder";
    ASSERT_EQ(tree.ChildCount(mine), 2u);
    EXPECT_EQ(tree.Caption(tree.FirstChild(mine)), "连连看");
    EXPECT_TRUE(tree.IsListEntry(tree.FirstChild(mine)));
    // Adding the same location again is answered with a message, and the count stays at two.
    lists.AddMyGame("休闲\\连连看\\", true);
    EXPECT_EQ(prompter.boxes.back().text, "您已经收藏了该游戏，请不要重复收藏！");
    EXPECT_EQ(tree.ChildCount(mine), 2u);

    // The recently played row is rebuilt and keeps its open state.
    lists.AddRecentGame("A\\");
    EXPECT_FALSE(tree.Expanded(tree.RecentRow()));
    EXPECT_EQ(tree.ChildCount(tree.RecentRow()), 1u);
    tree.Expand(tree.RecentRow());
    // Kept to show that a rebuild makes new rows: A is still listed after B is added, but its old
    // id no longer works.
    const RowId oldFirst = tree.FirstChild(tree.RecentRow());
    lists.AddRecentGame("B\\");
    EXPECT_TRUE(tree.Expanded(tree.RecentRow()));
    EXPECT_FALSE(tree.Valid(oldFirst));
    // The newest game comes first, so B pushes A down to the second place.
    EXPECT_EQ(Shown()[1], "1:2:B");
    EXPECT_EQ(Shown()[2], "1:2:A");

    // A profile loaded at start shows its non-empty lists open.
    Reload();
    EXPECT_EQ(Shown(), (Strings{"0:1:最近玩过的游戏", "1:2:B", "1:2:A", "0:1:我的游戏", "1:2:连连看", "1:2:http://demo/direct",
                                "0:0:休闲", "0:2:直达", "0:2:无标题", "0:2:Tetris"}));

    // Removing deletes the entry's row and saves.
    const RowId a = tree.NextSibling(tree.FirstChild(tree.RecentRow()));
    // The lists know entries by their XML node and not by row id, so the row is turned into its
    // node first.
    lists.RemoveListEntry(tree.Node(a));
    EXPECT_FALSE(tree.Valid(a));
    EXPECT_EQ(tree.ChildCount(tree.RecentRow()), 1u);
    ProfileStore disk{dir.Path()};
    disk.SetPath(store.Path());
    // Reading the file into a fresh store shows that the removal was saved without a separate
    // call.
    ASSERT_TRUE(disk.LoadProfile());
    EXPECT_EQ(disk.Document().XmlText().find("location=\"A\\\""), std::string::npos);

    // A profile switch rebinds the fixed rows: collapsed, emptied, pointing at the new lists.
    ProfileStore other{dir.Path()};
    GameLists otherLists{other, view};
    otherLists.EnsureProfileFolders();
    // Only the two fixed rows change over to the other profile. The catalogue rows stay, so no new
    // Load is needed.
    tree.RebindLists(otherLists.RecentGames(), otherLists.MyGames());
    EXPECT_EQ(Shown(), (Strings{"0:0:最近玩过的游戏", "0:0:我的游戏", "0:0:休闲", "0:2:直达", "0:2:无标题", "0:2:Tetris"}));
    EXPECT_EQ(tree.Node(tree.MyGamesRow()), otherLists.MyGames());
}

TEST(GameTreeDeep, DeepCataloguesAreWalkedWithoutRecursion) {
    // Deep enough that a recursive walk would blow the stack.
    constexpr int kDepth = 200000;
    // Gives 200000 folders, each inside the one before, with a single game in the innermost.
    std::string text = "<?xml version=\"1.0\"?><games>";
    for (int i = 0; i < kDepth; ++i) text += "<folder caption=\"f\">";
    text += "<item caption=\"deep\"/>";
    for (int i = 0; i < kDepth; ++i) text += "</folder>";
    text += "</games>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    pugi::xml_node root = doc.child("games");
    pugi::xml_document profile;
    pugi::xml_node lists = profile.append_child("folder");

    GameTree tree;
    // The order in which the two arguments are evaluated is not fixed in C++, but both are the
    // same empty folder, so it makes no difference.
    tree.Load(lists.append_child("folder"), lists.append_child("folder"), root);
    // Each Expand fills the next level just before the walk steps on, which is how the loop
    // reaches the game at the bottom.
    for (RowId id = tree.FirstTopLevel(); tree.Valid(id); id = tree.NextInTreeOrder(id)) tree.Expand(id);
    ASSERT_EQ(tree.RowCount(), 2u + kDepth + 1);
    ASSERT_EQ(tree.VisibleCount(), 2u + kDepth + 1);
    EXPECT_EQ(tree.VisibleAt(kDepth + 2).caption, "deep");
    // Index 0 and 1 are the fixed rows and the outermost folder at index 2 has depth 0, so a row's
    // depth is its index less two: 200002 gives 200000.
    EXPECT_EQ(tree.VisibleAt(kDepth + 2).depth, kDepth);
    // Row 2 is the outermost folder, so this one call has to remove the whole chain and leave only
    // the fixed rows.
    tree.DeleteRow(tree.VisibleId(2));
    EXPECT_EQ(tree.RowCount(), 2u);
    tree.Load(lists.first_child(), lists.last_child(), root);
    tree.Expand(tree.VisibleId(2));
    tree.Clear();
    EXPECT_EQ(tree.VisibleCount(), 0u);
}

}  // namespace
}  // namespace xyf
