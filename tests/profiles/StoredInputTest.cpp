// Hostile or broken files for the three readers of scrambled documents: the profile, games.xml
// and account files. Each must give its ordinary "unreadable" result and never crash.
#include "catalogue/Catalogue.h"
#include "profiles/GameLists.h"
#include "profiles/AccountTransfer.h"
#include "profiles/FakePrompter.h"
#include "profiles/ProfileStore.h"
#include "profiles/Scrambler.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace xyf {
namespace {

using test::FakeView;
using test::TempDir;
using test::WriteFile;

// Readable once scrambled. The bad files use it cut in half and stored without scrambling, so in
// those cases the spoiling alone causes the failure.
const std::string kValid =
    "<?xml version=\"1.0\"?>\r\n<folder><folder><item location=\"F\\G\\\" user=\"u\" pass=\"p\"/></folder>"
    "<folder><folder><item location=\"F\\G\\\"/></folder><folder/></folder></folder>\r\n";

// Builds a root with depth folders nested inside it, each captioned "a". Without closing, each tag
// stays open, the root's included.
std::string Nested(std::size_t depth, bool closed) {
    std::string s = "<?xml version=\"1.0\"?><folder>";
    // One level takes 20 bytes to open and 9 to close, so 30 per level avoids regrowing the string
    // at the depth used here.
    s.reserve(depth * 30);
    for (std::size_t i = 0; i < depth; ++i) s += "<folder caption=\"a\">";
    if (closed)
        for (std::size_t i = 0; i < depth; ++i) s += "</folder>";
    if (closed) s += "</folder>";
    return s;
}

struct BadCase {
    const char* name;
    // A std::string, as the binary case may hold NUL bytes that would end a C string early.
    std::string stored;
};

std::vector<BadCase> BadFiles() {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(42);
    std::string binary(1 << 16, '\0');
    for (char& c : binary) c = static_cast<char>(rng());
    std::string huge = Scramble("<?xml version=\"1.0\"?><folder>" + std::string(64u << 20, 'x'));  // 64 MiB, unclosed
    return {
        {"empty", ""},
        {"truncated", Scramble(kValid).substr(0, kValid.size() / 2)},
        {"binary", binary},
        {"unscrambled", kValid},
        {"declaration only", Scramble("<?xml version=\"1.0\"?>")},
        {"deep unclosed", Scramble(Nested(100000, false))},
        {"very large", std::move(huge)},
        // The parser would take these; they are not well-formed and count as damaged.
        {"two roots", Scramble("<?xml version=\"1.0\"?><folder/><folder><folder/><folder/></folder>")},
        {"declaration after root", Scramble("<folder/><?xml version=\"1.0\"?>")},
        {"cdata beside root", Scramble("<?xml version=\"1.0\"?><![CDATA[x]]><folder/>")},
        {"second declaration", Scramble("<?xml version=\"1.0\"?><?xml version=\"1.0\"?><folder/>")},
    };
}

TEST(StoredInput, BadFilesReadAsEmptyOrFailWithTheirMessage) {
    TempDir dir;
    for (const BadCase& c : BadFiles()) {
        SCOPED_TRACE(c.name);
        // Both files get the same bytes, so the three readers are judged on identical input; the
        // import below reads games.xml as if it were an account file.
        WriteFile(dir / "defaultuser.dat", c.stored);
        WriteFile(dir / "games.xml", c.stored);

        ProfileStore store(dir.Path());
        store.SetPath(store.DefaultProfilePath());
        EXPECT_FALSE(store.LoadProfile());
        // A failed load leaves the declaration alone, not a partly parsed tree.
        EXPECT_EQ(store.Document().TopLevelCount(), 1u);

        Catalogue cat(dir.Path());
        // The catalogue's outcome is read from its document: one top-level node and no entry to be
        // found.
        cat.LoadCatalogue();
        EXPECT_EQ(cat.Document().TopLevelCount(), 1u);
        EXPECT_FALSE(cat.FindCatalogueNode("a\\"));

        FakeView view;
        GameLists lists(store, view);
        AccountTransfer transfer(store, lists, view);
        transfer.ImportAccounts(dir / "games.xml");
        // Exactly one message is expected for each file. Asserting the count first also keeps the
        // index below within range.
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].text, kImportFailedText);
    }
}

TEST(StoredInput, ClearLeavesNoRootBehindEvenWithSeveralTopLevelNodes) {
    ProfileStore store("/nowhere");
    // The skeleton brings a declaration and a root, and the next call adds a second root. Clearing
    // must go from three nodes to one, so removing just the first root would not do.
    store.EnsureSkeleton();
    store.Document().AppendRoot("folder");
    store.ClearProfile();
    EXPECT_EQ(store.Document().TopLevelCount(), 1u);
    EXPECT_FALSE(store.Document().Root());
}

TEST(StoredInput, HundredThousandLevelsLoadWalkAndClearWithoutRecursion) {
    constexpr std::size_t kDepth = 100000;
    // At this depth a function calling itself once per level could run out of stack, so loading,
    // searching and removing are each tried on such a tree.
    const std::string deep = Scramble(Nested(kDepth, true));

    Catalogue cat("/nowhere");
    ASSERT_TRUE(cat.LoadCatalogueBytes(deep));
    std::string path;
    // One "a\" per nested folder; the root has no part in the path.
    for (std::size_t i = 0; i < kDepth; ++i) path += "a\\";
    pugi::xml_node bottom = cat.FindCatalogueNode(path);
    ASSERT_TRUE(bottom);
    // Having no child shows that the lookup went down all 100000 levels and did not stop early.
    EXPECT_FALSE(bottom.first_child());
    // The way back up must give the same text, here 200000 bytes long.
    EXPECT_EQ(GameLocation(bottom), path);

    ProfileStore store("/nowhere");
    ASSERT_TRUE(store.LoadProfileBytes(deep));
    EXPECT_FALSE(store.Accounts().Find("a", "b"));
    FakeView view;
    GameLists lists(store, view);
    lists.AddRecentGame("x");  // the second folder is created behind the deep one
    lists.RemoveListEntry(ElementAt(store.Document().Root(), 0));  // a deep subtree removed
    // The deep folder is gone and the one created by AddRecentGame remains.
    EXPECT_EQ(ElementCount(store.Document().Root()), 1u);
    // The deep tree is loaded again because the removal above took it away, and clearing needs one
    // to work on.
    ASSERT_TRUE(store.LoadProfileBytes(deep));
    store.ClearProfile();
    EXPECT_EQ(store.Document().TopLevelCount(), 1u);

    // An account file whose account and favourite entries carry deep subtrees.
    const std::string inner = Nested(kDepth, true).substr(std::string("<?xml version=\"1.0\"?>").size());
    // The nested text goes in without its declaration, which is not allowed inside an element. One
    // copy sits in an account and one in a list entry, so both import paths meet a deep subtree.
    const std::string file = Scramble("<?xml version=\"1.0\"?><folder><folder><item location=\"L\" user=\"u\">" + inner +
                                      "</item></folder><folder><folder><item location=\"G\">" + inner +
                                      "</item></folder></folder></folder>");
    // This store has no root yet, so the import has to create the folders it fills.
    ProfileStore target("/nowhere");
    GameLists targetLists(target, view);
    AccountTransfer transfer(target, targetLists, view);
    transfer.ImportAccountBytes(file);
    // The view is shared with the lists above, so the last box is the one that belongs to this
    // import.
    EXPECT_EQ(view.boxes.back().text, kImportDoneText);
    EXPECT_TRUE(target.Accounts().Find("L", "u"));
}

}  // namespace
}  // namespace xyf
