/*
 * Drives the tree's keyboard handling key by key and checks the cursor row, the selection and the
 * action each key reports. A press goes through the fixture's tree, so opening, closing and
 * selecting show up there, while the caller learns from the result what is left to do, such as
 * launching a game. The cursor lives in the keyboard object but can also come from the tree's
 * selection, which is how a search hands over to the keys.
 */
#include "catalogue/GameSearch.h"
#include "catalogue/TreeKeyboard.h"
#include "SideBarFixture.h"

#include <string>
#include <vector>

namespace xyf {
namespace {

using Strings = std::vector<std::string>;
using test::SideBarFixture;
using Key = TreeKeyboard::Key;
using Action = TreeKeyboard::Action;

class TreeKeyboardTest : public SideBarFixture {
protected:
    // Presses the keys in turn; the caption of the cursor row afterwards.
    std::string After(std::initializer_list<Key> keys, std::size_t pageRows = 3) {
        // Only the final key's result stays in last. With an empty list nothing is pressed, so the
        // call just reads the cursor's caption and last keeps its earlier value.
        for (Key k : keys) last = keys_.Press(tree, k, pageRows);
        return std::string(tree.Caption(keys_.Cursor(tree)));
    }
    std::vector<RowId> Selected() const { return tree.Selection(); }

    TreeKeyboard keys_;
    TreeKeyboard::Result last;
};

TEST_F(TreeKeyboardTest, ArrowsHomeEndAndPagesMoveTheSelectionAlongTheShownRows) {
    // Nothing selected: the first key lands on the first row.
    EXPECT_EQ(After({Key::kUp}), "最近玩过的游戏");
    EXPECT_EQ(last.action, Action::kMoved);
    EXPECT_EQ(After({Key::kDown, Key::kDown}), "休闲");
    EXPECT_EQ(Selected(), std::vector<RowId>{Find("休闲")}) << "the cursor row alone is selected";
    EXPECT_EQ(After({Key::kEnd}), "Tetris");
    EXPECT_EQ(After({Key::kDown}), "Tetris") << "the last row stays";
    EXPECT_EQ(After({Key::kHome}), "最近玩过的游戏");
    EXPECT_EQ(After({Key::kUp}), "最近玩过的游戏") << "the first row stays";
    // A page is the shown rows less one, clamped at both ends.
    EXPECT_EQ(After({Key::kPageDown}, 4), "直达");
    // Six rows are shown. A page of 4 moves by 3: from row 3 to 6, clamped to row 5; then back to
    // row 2. A page of 1 would move by 0 and is raised to 1.
    EXPECT_EQ(After({Key::kPageDown}, 4), "Tetris");
    EXPECT_EQ(After({Key::kPageUp}, 4), "休闲");
    EXPECT_EQ(After({Key::kPageUp}, 1), "我的游戏") << "at least one row";
    EXPECT_EQ(After({Key::kPageUp}, 4), "最近玩过的游戏");
}

TEST_F(TreeKeyboardTest, RightOpensThenEntersLeftClosesThenGoesUp) {
    // Three presses reach row 2, since the first one only lands on row 0.
    After({Key::kDown, Key::kDown, Key::kDown});
    ASSERT_EQ(After({}), "休闲");
    EXPECT_EQ(After({Key::kRight}), "休闲");
    EXPECT_EQ(last.action, Action::kToggled);
    EXPECT_EQ(Shown(), (Strings{"0:0:最近玩过的游戏", "0:0:我的游戏", "0:1:休闲*", "1:2:连连看", "1:0:棋牌", "1:0:空",
                                "0:2:直达", "0:2:无标题", "0:2:Tetris"}));
    EXPECT_EQ(After({Key::kRight}), "连连看") << "an open folder: to its first child";
    EXPECT_EQ(After({Key::kRight}), "连连看") << "a game has nothing to open";
    EXPECT_EQ(last.action, Action::kNone);
    EXPECT_EQ(After({Key::kDown, Key::kDown, Key::kRight}), "空");
    EXPECT_EQ(last.action, Action::kNone) << "an empty folder does not open";
    // Up returns to 棋牌; the three Rights then open it, step to its child 象棋类 and open that one
    // too.
    EXPECT_EQ(After({Key::kUp, Key::kRight, Key::kRight, Key::kRight}), "象棋类");
    EXPECT_EQ(After({Key::kLeft}), "象棋类");
    EXPECT_EQ(last.action, Action::kToggled) << "an open folder closes first";
    EXPECT_EQ(After({Key::kLeft}), "棋牌") << "a closed row: up to its parent";
    // The first Left closes 棋牌, which is still open from above, and the second goes up to its
    // parent.
    EXPECT_EQ(After({Key::kLeft, Key::kLeft}), "休闲");
    EXPECT_EQ(After({Key::kLeft}), "休闲");
    EXPECT_EQ(tree.Icon(Find("休闲")), GameTree::kIconFolder);
    EXPECT_EQ(After({Key::kLeft}), "休闲") << "a top-level row has no parent";
    EXPECT_EQ(last.action, Action::kNone);
}

TEST_F(TreeKeyboardTest, EnterLaunchesGamesAndTogglesFoldersMenuKeyOnlyForGames) {
    After({Key::kDown, Key::kDown, Key::kDown, Key::kEnter});
    EXPECT_EQ(last.action, Action::kToggled);
    EXPECT_EQ(tree.Icon(Find("休闲")), GameTree::kIconOpenFolder);
    After({Key::kMenu});
    EXPECT_EQ(last.action, Action::kNone) << "no menu for folders";
    After({Key::kDown, Key::kEnter});
    EXPECT_EQ(last.action, Action::kLaunch);
    EXPECT_EQ(last.row, Find("连连看"));
    After({Key::kMenu});
    EXPECT_EQ(last.action, Action::kOpenMenu);
    EXPECT_EQ(Selected(), std::vector<RowId>{Find("连连看")});
    After({Key::kUp, Key::kEnter});
    EXPECT_EQ(tree.Icon(Find("休闲")), GameTree::kIconFolder) << "Enter closes an open folder";
}

TEST_F(TreeKeyboardTest, AfterASearchTheKeysActOnTheFirstSelectedGame) {
    // With 休闲 open, "象棋" selects the folder 象棋类 and, below it, the game 中国象棋.
    tree.Expand(Find("休闲"));
    ASSERT_EQ(GameSearch::Search(tree, "象棋"), 2u);
    // No key was pressed yet, so the cursor comes from the selection: the game is taken although
    // the selected folder stands above it.
    EXPECT_EQ(std::string(tree.Caption(keys_.Cursor(tree))), "中国象棋");
    After({Key::kEnter});
    EXPECT_EQ(last.action, Action::kLaunch);
    EXPECT_EQ(last.row, Find("中国象棋"));
    EXPECT_EQ(Selected().size(), 2u) << "Enter keeps the search's selection";
    // Moving from there selects one row; a pointer press moves the cursor without selecting.
    EXPECT_EQ(After({Key::kUp}), "象棋类");
    tree.ClearSelection();
    keys_.SetCursor(Find("直达"));
    EXPECT_EQ(After({Key::kDown}), "无标题");
    // A cursor row that is no longer shown counts as none.
    keys_.SetCursor(Find("中国象棋"));
    // As a selection can supply the cursor, it is cleared here; otherwise the row selected by the
    // last Down could stand in for the hidden one.
    tree.ClearSelection();
    tree.Collapse(Find("休闲"));
    EXPECT_FALSE(tree.Valid(keys_.Cursor(tree)));
    EXPECT_EQ(After({Key::kDown}), "最近玩过的游戏");
}

}  // namespace
}  // namespace xyf
