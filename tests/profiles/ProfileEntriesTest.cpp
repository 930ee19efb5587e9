/*
 * Exercises the entries inside a profile: saved accounts, reached through ProfileStore::Accounts,
 * and game list entries, handled by free functions on a bare node. Most tests load scrambled XML
 * or build a skeleton, change entries through the API and compare the folder as flat text, so
 * attribute order counts as well as values. Absent and empty attributes are kept apart, and where
 * several entries fit, document order decides.
 */
#include "profiles/ProfileEntries.h"

#include "profiles/ProfileStore.h"
#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

// The saved accounts folder and its entries as written, one line each.
std::string FolderText(pugi::xml_node folder) {
    // Siblings and attributes are visited in stored order, so comparing this text pins both
    // orders. A missing attribute leaves no trace, while an empty one shows as "name=".
    std::string out;
    for (pugi::xml_node e = folder.first_child(); e; e = e.next_sibling()) {
        out += e.name();
        for (pugi::xml_attribute a : e.attributes()) out += std::string(" ") + a.name() + "=" + a.value();
        out += "\n";
    }
    return out;
}

TEST(SavedAccounts, FindIsExactAndFindsTheEarlierOfTwo) {
    // No path is set and the bytes are loaded from memory, so these tests never touch the disk.
    ProfileStore store("/nowhere");
    EXPECT_FALSE(store.Accounts().Find("a", "b")) << "no root";
    ASSERT_TRUE(store.LoadProfileBytes(Scramble(
        "<?xml version=\"1.0\"?><folder><folder>"
        "<item location=\"L\"/>"
        "<item user=\"u\"/>"
        "<item location=\"L\" user=\"u\" caption=\"first\"/>"
        "<item location=\"L\" user=\"u\" caption=\"second\"/>"
        "</folder><folder><folder/><folder/></folder></folder>")));
    // The first two entries lack a user or a location, so the third is the first real match, and
    // it wins over its later duplicate.
    EXPECT_EQ(Attr(store.Accounts().Find("L", "u"), "caption"), "first");
    struct Case {
        // Case and a trailing space count. The pairs with an empty half would hit the first two
        // entries if a missing attribute were read as empty.
        const char* location;
        const char* user;
    } misses[] = {{"l", "u"}, {"L", "U"}, {"L ", "u"}, {"L", ""}, {"", "u"}};
    for (const Case& c : misses) EXPECT_FALSE(store.Accounts().Find(c.location, c.user)) << c.location << "/" << c.user;
}

TEST(SavedAccounts, ListAndPasswordTellAbsentFromEmpty) {
    ProfileStore store("/nowhere");
    ASSERT_TRUE(store.LoadProfileBytes(Scramble(
        "<?xml version=\"1.0\"?><folder><folder>"
        "<item location=\"A\" user=\"u\" caption=\"c\" pass=\"p\"/>"
        "<item location=\"A\" user=\"\" pass=\"\"/>"
        "<item location=\"B\" caption=\"no user\" pass=\"x\"/>"
        "<!-- note --><other user=\"v\" location=\"C\"/>"
        "</folder></folder>")));
    const SavedAccounts accounts = store.Accounts();
    // An entry is listed when it has both a location and a user, whatever its element name, so
    // "other" counts. The B entry has no user and is left out, as is the XML comment. An empty
    // user or password stays an empty text, and a missing caption or password becomes nullopt.
    EXPECT_EQ(accounts.List(), (std::vector<SavedAccount>{{"A", "u", "c", "p"},
                                                          {"A", "", std::nullopt, ""},
                                                          {"C", "v", std::nullopt, std::nullopt}}));
    EXPECT_EQ(accounts.SavedPassword("A", "u"), "p");
    EXPECT_EQ(accounts.SavedPassword("A", ""), "");
    EXPECT_EQ(accounts.SavedPassword("C", "v"), std::nullopt) << "entry without password";
    // The B entry does hold a password, but its missing user does not match an empty one.
    EXPECT_EQ(accounts.SavedPassword("B", ""), std::nullopt) << "no entry";
    EXPECT_TRUE(SavedAccounts(pugi::xml_node()).List().empty());
}

TEST(SavedAccounts, AddKeepsTheStoredAttributeOrderAndUpdateSetsOrRemoves) {
    ProfileStore store("/nowhere");
    store.EnsureSkeleton();
    SavedAccounts accounts = store.Accounts();
    // The two orders differ only in where the caption goes: after the user, or in front of the
    // location.
    accounts.Add({"L", "u", "c", "p"}, SavedAccountOrder::kLocationFirst);
    accounts.Add({"L", "v", "c", "p"}, SavedAccountOrder::kCaptionFirst);
    // A nullopt field writes no attribute at all, so this entry ends up with location and user
    // alone.
    pugi::xml_node bare = accounts.Add({"M", "w", std::nullopt, std::nullopt}, SavedAccountOrder::kCaptionFirst);
    EXPECT_EQ(FolderText(accounts.Folder()),
              "item location=L user=u caption=c pass=p\n"
              "item caption=c location=L user=v pass=p\n"
              "item location=M user=w\n");

    // Update leaves location and user as they are, even when the given account names others. The
    // caption is overwritten in place, and the nullopt password removes the attribute.
    SavedAccounts::Update(accounts.Find("L", "v"), {"ignored", "ignored", "new", std::nullopt});
    // A password the entry did not have yet is appended behind its existing attributes.
    SavedAccounts::Update(bare, {"M", "w", std::nullopt, "q"});
    EXPECT_EQ(FolderText(accounts.Folder()),
              "item location=L user=u caption=c pass=p\n"
              "item caption=new location=L user=v\n"
              "item location=M user=w pass=q\n");
}

TEST(SavedAccounts, TheSiteIsOneMoreAttributeThatOlderEntriesLack) {
    ProfileStore store("/nowhere");
    ASSERT_TRUE(store.LoadProfileBytes(Scramble(
        "<?xml version=\"1.0\"?><folder><folder>"
        "<item caption=\"old\" location=\"L\" user=\"u\" pass=\"p0\"/>"
        "<item location=\"L\" user=\"u\" caption=\"a\" pass=\"p1\" origin=\"http://a.cn\"/>"
        "<item location=\"L\" user=\"u\" caption=\"b\" origin=\"http://b.cn\"/>"
        "<item location=\"L\" user=\"u\" caption=\"c\" pass=\"p3\" origin=\"http://c.cn\"/>"
        "<item location=\"L\" user=\"v\" pass=\"p4\" origin=\"http://a.cn\"/>"
        "</folder></folder>")));
    SavedAccounts accounts = store.Accounts();
    // A missing site reads as an empty text, not as nullopt like a missing caption or password.
    EXPECT_EQ(accounts.List()[0], (SavedAccount{"L", "u", "old", "p0", ""})) << "an older entry reads without a site";
    EXPECT_EQ(accounts.List()[1].origin, "http://a.cn");
    // A reader that does not know the site finds everything else as before.
    EXPECT_EQ(Attr(accounts.Find("L", "u"), "caption"), "old");
    EXPECT_EQ(accounts.SavedPassword("L", "u"), "p0");

    using Logins = std::vector<std::pair<std::string, std::string>>;
    // Logins come in document order, and an entry without a password gives none: of the four L/u
    // entries, b is dropped and three pairs remain.
    EXPECT_EQ(accounts.SavedLogins("L", "u"), (Logins{{"p0", ""}, {"p1", "http://a.cn"}, {"p3", "http://c.cn"}}));
    EXPECT_EQ(accounts.SavedLogins("L", "w"), Logins{});

    struct Case { const char* site; const char* caption; };
    // An entry without a site stands for any; the first one here is such an entry.
    for (const Case& c : {Case{"http://c.cn", "old"}, Case{"", "old"}}) 
        EXPECT_EQ(Attr(accounts.FindForSite("L", "u", c.site), "caption"), c.caption) << c.site;
    // Giving the first entry a site of its own takes away its wildcard role, so the same lookups
    // now reach the exact entries behind it.
    SavedAccounts::SetOrigin(accounts.Find("L", "u"), "http://o.cn");
    for (const Case& c : {Case{"http://c.cn", "c"}, Case{"http://b.cn", "b"}, Case{"http://o.cn", "old"},
                          Case{"http://z.cn", ""}, Case{"", "old"}})
        EXPECT_EQ(Attr(accounts.FindForSite("L", "u", c.site), "caption"), c.caption) << c.site;
    EXPECT_FALSE(accounts.FindWithoutSite("L", "u")) << "every entry of L/u has a site now";
    // The only L/v entry carries a site, so the lookup gives a null node, whose attribute reads as
    // empty. Its stored password p4 must not show up here.
    EXPECT_EQ(Attr(accounts.FindWithoutSite("L", "v"), "pass"), "");
}

TEST(SavedAccounts, TheSiteIsWrittenLastAndUpdatedWithTheAccount) {
    ProfileStore store("/nowhere");
    store.EnsureSkeleton();
    SavedAccounts accounts = store.Accounts();
    accounts.Add({"L", "u", "c", "p", "http://g.cn"}, SavedAccountOrder::kCaptionFirst);
    pugi::xml_node plain = accounts.Add({"L", "v", "c", "p"}, SavedAccountOrder::kLocationFirst);
    EXPECT_EQ(FolderText(accounts.Folder()),
              "item caption=c location=L user=u pass=p origin=http://g.cn\n"
              "item location=L user=v caption=c pass=p\n");
    // The account given here has no site, and Update then removes the stored origin. Callers that
    // want to keep a site must pass it along.
    SavedAccounts::Update(accounts.Find("L", "u"), {"L", "u", "c2", "p2"});
    // In the other direction a site is added to an entry that had none, again as the last
    // attribute.
    SavedAccounts::Update(plain, {"L", "v", "c", "p", "https://h.cn"});
    EXPECT_EQ(FolderText(accounts.Folder()),
              "item caption=c2 location=L user=u pass=p2\n"
              "item location=L user=v caption=c pass=p origin=https://h.cn\n");
}

TEST(GameListEntries, WrittenAsLocationThenCaptionAndFoundByExactLocation) {
    pugi::xml_document doc;
    // These functions need just a parent node, so a plain pugi document serves without a store.
    pugi::xml_node list = doc.append_child("folder");
    AppendGameListEntry(list, "F\\G\\", "G");
    // Prepending puts this entry in front of the one added before it, which the text below
    // confirms.
    PrependGameListEntry(list, "http://x/", "http://x/");
    list.append_child("item").append_attribute("caption") = "no location";
    EXPECT_EQ(FolderText(list),
              "item location=http://x/ caption=http://x/\n"
              "item location=F\\G\\ caption=G\n"
              "item caption=no location\n");
    EXPECT_EQ(FindGameListEntry(list, "F\\G\\"), ElementAt(list, 1));
    EXPECT_FALSE(FindGameListEntry(list, "f\\g\\"));
    EXPECT_EQ(GameListEntryLocation(ElementAt(list, 0)), "http://x/");
    // A missing location is reported as nullopt, unlike a missing caption, which cannot be told
    // from an empty one.
    EXPECT_EQ(GameListEntryLocation(ElementAt(list, 2)), std::nullopt);
    EXPECT_EQ(GameListEntryCaption(ElementAt(list, 1)), "G");
    EXPECT_EQ(GameListEntryCaption(list), "") << "a missing caption reads as empty";
}

}  // namespace
}  // namespace xyf
