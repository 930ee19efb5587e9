/*
 * Gives the side bar tests a ready set of objects: a profile store and a catalogue in a temporary
 * folder, the tree that shows both, and the game lists, whose changes reach the tree through a
 * view. SetUp loads the sample catalogue and fills the tree. Tests then act on the lists or the
 * tree and compare the visible rows as text.
 */
#pragma once
#include "catalogue/Catalogue.h"
#include "catalogue/GameTree.h"
#include "catalogue/GameTreeListsView.h"
#include "TestUtil.h"
#include "profiles/FakePrompter.h"
#include "profiles/GameLists.h"
#include "profiles/ProfileStore.h"
#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xyf::test {

// A small catalogue, a profile on disk and the side bar's tree over both.
//   休闲 / 连连看, 棋牌 / 象棋类 / 中国象棋, 空 (empty folder)
//   直达 (direct location), an untitled game, Tetris
inline constexpr const char* kSideBarGames =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<games>\n"
    " <folder caption=\"休闲\">\n"
    "  <item caption=\"连连看\" infoUrl=\"http://demo/i/llk\" bbsUrl=\"javascript:alert(1)\"/>\n"
    "  <folder caption=\"棋牌\"><folder caption=\"象棋类\"><item caption=\"中国象棋\"/></folder></folder>\n"
    "  <folder caption=\"空\"/>\n"
    " </folder>\n"
    " <item caption=\"直达\" location=\"http://demo/direct\" infoUrl=\"http://demo/i/direct\"/>\n"
    " <item/>\n"
    " <item caption=\"Tetris\" infoUrl=\"HTTPS://demo/i/t\" bbsUrl=\"file:///etc/passwd\"/>\n"
    "</games>\n";

class SideBarFixture : public ::testing::Test {
protected:
    void SetUp() override {
        store.SetPath(store.DefaultProfilePath());
        ASSERT_TRUE(catalogue.LoadCatalogueBytes(Scramble(kSideBarGames)));
        Reload();
    }
    // Fills the tree anew from the current lists and catalogue. Row ids taken before this call are
    // dead afterwards, so tests must look their rows up again.
    void Reload() { tree.Load(lists.RecentGames(), lists.MyGames(), catalogue.Root()); }

    // The visible rows as "depth:icon:caption[*]" (star = selected).
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < tree.VisibleCount(); ++i) {
            const VisibleRow r = tree.VisibleAt(i);
            out.push_back(std::to_string(r.depth) + ":" + std::to_string(r.icon) + ":" + std::string(r.caption) +
                          (r.selected ? "*" : ""));
        }
        return out;
    }
    // Returns the first row in tree order with this caption, or an invalid id. Children of a
    // folder that was never opened do not exist yet and are not found.
    RowId Find(std::string_view caption) const {
        for (RowId id = tree.FirstTopLevel(); tree.Valid(id); id = tree.NextInTreeOrder(id))
            if (tree.Caption(id) == caption) return id;
        return {};
    }

    // The order of these members matters: each is built from ones above it, such as the view from
    // the tree and the prompter, and C++ destroys them in reverse, so none outlives what it refers
    // to.
    TempDir dir;
    ProfileStore store{dir.Path()};
    Catalogue catalogue{dir.Path()};
    GameTree tree;
    FakeView prompter;
    GameTreeListsView view{tree, prompter};
    GameLists lists{store, view};
};

}  // namespace xyf::test
