#include "catalogue/GameSearch.h"

#include "SideBarFixture.h"

namespace xyf {
namespace {

using Strings = std::vector<std::string>;
using test::SideBarFixture;

TEST_F(SideBarFixture, SearchOpensWhatItFindsAndSelectsVisibleMatches) {
    struct Case {
        const char* text;
        Strings shown;  // visible rows afterwards, selected ones starred
    } cases[] = {
        // A game in a collapsed folder: the folder opens, the game is selected.
        {"连连", {"0:0:最近玩过的游戏", "0:0:我的游戏", "0:1:休闲", "1:2:连连看*", "1:0:棋牌", "1:0:空", "0:2:直达", "0:2:无标题",
                  "0:2:Tetris"}},
        // Only a folder's caption: its parent opens, the folder is selected but stays closed.
        {"棋牌", {"0:0:最近玩过的游戏", "0:0:我的游戏", "0:1:休闲", "1:2:连连看", "1:0:棋牌*", "1:0:空", "0:2:直达", "0:2:无标题",
                  "0:2:Tetris"}},
        // Three folders deep: every folder on the way opens.
        {"中国", {"0:0:最近玩过的游戏", "0:0:我的游戏", "0:1:休闲", "1:2:连连看", "1:1:棋牌", "2:1:象棋类", "3:2:中国象棋*", "1:0:空",
                  "0:2:直达", "0:2:无标题", "0:2:Tetris"}},
        // Folder and game both match: both selected.
        {"象棋", {"0:0:最近玩过的游戏", "0:0:我的游戏", "0:1:休闲", "1:2:连连看", "1:1:棋牌", "2:1:象棋类*", "3:2:中国象棋*", "1:0:空",
                  "0:2:直达", "0:2:无标题", "0:2:Tetris"}},
        {"我的", {"0:0:最近玩过的游戏", "0:0:我的游戏*", "0:0:休闲", "0:2:直达", "0:2:无标题", "0:2:Tetris"}},
        {"无标题", {"0:0:最近玩过的游戏", "0:0:我的游戏", "0:0:休闲", "0:2:直达", "0:2:无标题*", "0:2:Tetris"}},
        {"tetris", {"0:0:最近玩过的游戏", "0:0:我的游戏", "0:0:休闲", "0:2:直达", "0:2:无标题", "0:2:Tetris"}},
        {"", {"0:0:最近玩过的游戏", "0:0:我的游戏", "0:0:休闲", "0:2:直达", "0:2:无标题", "0:2:Tetris"}},
    };
    for (const Case& c : cases) {
        Reload();
        const std::size_t found = GameSearch::Search(tree, c.text);
        EXPECT_EQ(Shown(), c.shown) << c.text;
        EXPECT_EQ(found, tree.Selection().size()) << c.text;
    }
}

TEST_F(SideBarFixture, RepeatedSearchReplacesTheSelectionAndFindsListEntries) {
    EXPECT_EQ(GameSearch::Search(tree, "中国"), 1u);
    EXPECT_EQ(GameSearch::Search(tree, "中国"), 1u);
    EXPECT_EQ(GameSearch::Search(tree, "连连"), 1u);
    EXPECT_EQ(tree.Caption(tree.Selection().front()), "连连看");
    EXPECT_EQ(GameSearch::Search(tree, "nothing"), 0u);
    EXPECT_TRUE(tree.Selection().empty());

    // A favourite in the closed "我的游戏" row: the row opens and both copies are selected.
    lists.AddMyGame("休闲\\连连看\\", false);
    EXPECT_EQ(GameSearch::Search(tree, "连连"), 2u);
    EXPECT_TRUE(tree.Expanded(tree.MyGamesRow()));
}

}  // namespace
}  // namespace xyf
