/*
 * Checks the right-click menu of the side bar, the storing of a new account and the site an
 * account is filed under. The menu tests open a menu on a tree row together with the saved
 * accounts, then compare its captions, its location and the page address each command would go to.
 * The menu remembers its row by id only, so the tree is passed again to later calls and a vanished
 * row yields nothing. The account tests run the adder against the fixture's store and read the
 * result back, once from disk.
 */
#include "catalogue/GameMenu.h"

#include "catalogue/GameAccountAdder.h"

#include "SideBarFixture.h"

namespace xyf {
namespace {

using test::SideBarFixture;
using Command = GameMenu::Command;

std::vector<std::string> Captions(const GameMenu& menu) {
    std::vector<std::string> out;
    for (const GameMenu::Item& item : menu.Items()) out.push_back(item.caption);
    return out;
}

TEST_F(SideBarFixture, MenuListsAccountsOfTheGameInDocumentOrder) {
    tree.Expand(Find("休闲"));
    const RowId game = Find("连连看");
    auto plain = GameMenu::Open(tree, game, store.Accounts());
    ASSERT_TRUE(plain);
    EXPECT_EQ(Captions(*plain), (std::vector<std::string>{"添加帐号", "-", "收藏游戏", "游戏资讯", "社区交流"}))
        << "no accounts: the separators stand together; catalogue games cannot be deleted";

    // This copy still works on the store's own entries: the accounts added through it show up in
    // the later calls to store.Accounts().
    SavedAccounts accounts = store.Accounts();
    for (const char* user : {"zhang", "其他", "li si"}) {
        // "其他" is filed under another location, so it must be missing from the menu although it
        // was added between the other two.
        const std::string location = std::string(user) == "其他" ? "别的\\" : "休闲\\连连看\\";
        accounts.Add({location, user, {}, {}}, SavedAccountOrder::kLocationFirst);
    }
    // Opening twice shows that building a menu leaves nothing behind: the second one has the same
    // eight items, not doubled logins.
    for (int opening = 0; opening < 2; ++opening) {
        auto menu = GameMenu::Open(tree, game, store.Accounts());
        ASSERT_TRUE(menu);
        EXPECT_EQ(Captions(*menu), (std::vector<std::string>{"添加帐号", "-", "登录：[zhang]", "登录：[li si]", "-", "收藏游戏",
                                                             "游戏资讯", "社区交流"}));
        // Index 3 follows the add command, the separator and zhang. The item keeps the bare user
        // name, since a login needs it without the "登录：[...]" around it.
        EXPECT_EQ(menu->Items()[3].user, "li si");
        EXPECT_EQ(menu->Location(), "休闲\\连连看\\");
    }

    EXPECT_FALSE(GameMenu::Open(tree, Find("休闲"), store.Accounts())) << "folders have no menu";
    EXPECT_FALSE(GameMenu::Open(tree, RowId{}, store.Accounts()));

    // A row inside one of the two list folders gets the same menu plus a delete command at the
    // end: eight items for the game with its two accounts, and one more makes nine.
    lists.AddRecentGame("休闲\\连连看\\");
    tree.Expand(tree.RecentRow());
    auto entry = GameMenu::Open(tree, tree.FirstChild(tree.RecentRow()), store.Accounts());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Items().back().command, Command::kDelete);
    EXPECT_EQ(entry->Items().size(), 9u);
}

TEST_F(SideBarFixture, PagesOpenOnlyWebAddressesAndFallBackToTheHomeSite) {
    // The slash at the end matters, because the community fallback is this address with "bbs/" put
    // directly behind it.
    const std::string home = "http://home.example/";
    // Find sees only rows that were filled, so the folder has to be opened before 连连看 can be
    // looked up.
    tree.Expand(Find("休闲"));
    lists.AddMyGame("休闲\\连连看\\", false);
    lists.AddMyGame("http://demo/direct", false);
    // No catalogue game has this location, so the entry stands for a favourite whose game has left
    // the catalogue.
    lists.AddMyGame("gone\\", false);
    const RowId mine = tree.MyGamesRow();
    const RowId favLlk = tree.FirstChild(mine);
    // Favourites keep the order in which they were added, so stepping through the siblings gives
    // the three entries above in turn.
    const RowId favDirect = tree.NextSibling(favLlk);
    const RowId favGone = tree.NextSibling(favDirect);
    using Page = GameMenu::Page;
    struct Case {
        RowId row;
        Page page;
        std::string address;
    } cases[] = {
        {Find("连连看"), Page::kInfo, "http://demo/i/llk"},
        {Find("连连看"), Page::kCommunity, home + "bbs/"},  // javascript: is refused
        {Find("Tetris"), Page::kInfo, "HTTPS://demo/i/t"},
        {Find("Tetris"), Page::kCommunity, home + "bbs/"},  // file: is refused
        {Find("直达"), Page::kInfo, home},                  // a direct location resolves to nothing
        {Find("无标题"), Page::kInfo, home},
        {favLlk, Page::kInfo, "http://demo/i/llk"},         // a list entry is looked up in the catalogue
        {favDirect, Page::kInfo, home},
        {favGone, Page::kCommunity, home + "bbs/"},
    };
    for (const Case& c : cases) {
        auto menu = GameMenu::Open(tree, c.row, store.Accounts());
        ASSERT_TRUE(menu) << c.address;
        EXPECT_EQ(menu->PageAddress(tree, catalogue, c.page, home), c.address) << tree.Caption(c.row);
    }

    // The command acts on the right-clicked row; once that row is gone it does nothing.
    auto menu = GameMenu::Open(tree, favLlk, store.Accounts());
    ASSERT_TRUE(menu);
    // Removing the entry also deletes its row through the view, which leaves the open menu holding
    // a dead id.
    lists.RemoveListEntry(tree.Node(favLlk));
    EXPECT_FALSE(menu->Targets(tree));
    EXPECT_FALSE(menu->PageAddress(tree, catalogue, Page::kInfo, home));

    for (const char* bad : {"", "http://", "ftp://x", " http://x", "javascript:alert(1)", "httpx://y"})
        EXPECT_FALSE(GameMenu::IsWebAddress(bad)) << bad;
}

TEST_F(SideBarFixture, AddAccountAppendsOrOverwritesOnlyOnYes) {
    GameAccountAdder adder(store, prompter);
    const std::string loc = "休闲\\连连看\\";
    EXPECT_TRUE(adder.Store(loc, "zhang", "连连看", "p1", "http://llk.cn"));
    EXPECT_TRUE(prompter.boxes.empty());
    // The two answers serve the next two calls in turn: No makes Store return false and keeps
    // "p1", Yes lets the third call replace it.
    prompter.answers = {kResultNo, kResultYes};
    EXPECT_FALSE(adder.Store(loc, "zhang", "new", "p2", "http://other.cn"));
    EXPECT_EQ(prompter.boxes.back().text, "游戏大厅中有相同的帐号，是否覆盖？");
    EXPECT_EQ(prompter.boxes.back().buttons, MessageButtons::YesNo);
    // Overwritten with the site the game's address has now.
    EXPECT_TRUE(adder.Store(loc, "zhang", "new", "p3", "https://llk.cn"));

    // A second store reads the same file, so the checks below see what was really written and not
    // just what the first store holds in memory.
    ProfileStore disk{dir.Path()};
    disk.SetPath(store.Path());
    ASSERT_TRUE(disk.LoadProfile());
    EXPECT_EQ(disk.Accounts().List(),
              (std::vector<SavedAccount>{{loc, "zhang", std::string("new"), std::string("p3"), "https://llk.cn"}}));
    EXPECT_EQ(disk.Accounts().SavedPassword(loc, "zhang"), "p3");
}

// The overwrite question may run a nested loop in which the account goes away: the answer then
// stores it afresh instead of writing into a removed entry.
TEST_F(SideBarFixture, AddAccountLooksTheAccountUpAgainAfterTheQuestion) {
    // Plays the nested loop: it deletes the entry while the question is being shown and then
    // answers Yes, so any node the adder looked up beforehand is gone.
    struct RemovingPrompter : Prompter {
        ProfileStore* store = nullptr;
        int ShowMessageBox(const std::string&, const std::string&, MessageButtons) override {
            pugi::xml_node entry = store->Accounts().Find("L", "u");
            entry.parent().remove_child(entry);
            return kResultYes;
        }
    } removing;
    removing.store = &store;
    // The plain prompter is enough here, as nothing is stored yet and no question comes up. The
    // next call finds the entry and therefore asks.
    EXPECT_TRUE(GameAccountAdder(store, prompter).Store("L", "u", "old", "p1", ""));
    EXPECT_TRUE(GameAccountAdder(store, removing).Store("L", "u", "new", "p2", ""));
    EXPECT_EQ(store.Accounts().List(), (std::vector<SavedAccount>{{"L", "u", std::string("new"), std::string("p2")}}));
}

// An account added by hand belongs to the site of its game's catalogue address.
TEST_F(SideBarFixture, AddedAccountsTakeTheSiteOfTheGamesAddress) {
    Catalogue games{dir.Path()};
    // The loader expects scrambled bytes, so the readable XML is scrambled first.
    ASSERT_TRUE(games.LoadCatalogueBytes(Scramble(
        "<?xml version=\"1.0\"?><games><folder caption=\"网游\">"
        "<item caption=\"天龙\" url=\"HTTP://Game.CN:80/login?from=hall\"/>"
        "<item caption=\"无址\"/><item caption=\"文件\" url=\"file:///tmp/x.html\"/></folder>"
        "<item caption=\"直达\" location=\"https://direct.cn:8443/a\" url=\"https://direct.cn:8443/a\"/></games>")));
    struct Case { const char* location; const char* site; };
    for (const Case& c : {Case{"网游\\天龙\\", "http://game.cn"}, Case{"网游\\无址\\", ""},
                          Case{"网游\\文件\\", ""},
                          // an address names no catalogue game (and its tab never fills)
                          Case{"https://direct.cn:8443/a", ""},
                          Case{"不存在\\", ""}})
        EXPECT_EQ(CatalogueSite(games, c.location), c.site) << c.location;
}

}  // namespace
}  // namespace xyf
