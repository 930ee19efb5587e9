/*
 * Checks the page that lists saved accounts: its commands arrive as JSON, and its rows go out as
 * JSON. ListAll gives each row an id, a command parsed from the page names that id, and Apply
 * finds the account behind it, changes it and saves the profile. An id means nothing before a
 * listing has handed it out. The tests compare the store's accounts, the saved file and the
 * session folders after each command. Hostile-looking texts run through the whole path to show
 * that they stay data.
 */
#include "profiles/AccountPage.h"

#include "TestUtil.h"
#include "platform/Error.h"
#include "profiles/Scrambler.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace xyf {
namespace {

using test::ReadFile;
using test::TempDir;

// Texts that would break a page built from markup, or a script built from text.
const std::string kNasty = "a\"b<c&d</td><img src=x onerror=alert(1)>\nline2\\ \t'";

// Places the accounts in the first folder below the root, where the store looks for them, and adds
// a second folder with two empty ones inside.
std::string Profile(const std::string& accounts) {
    return "<?xml version=\"1.0\"?><folder><folder>" + accounts + "</folder><folder><folder/><folder/></folder></folder>";
}

// The order of the members matters: the store needs the folder's path and the rows need the store,
// so each is built after what it uses and destroyed before it.
struct PageFixture {
    TempDir dir;
    ProfileStore store{dir.Path()};
    AccountPageRows rows{store};

    explicit PageFixture(const std::string& accounts) {
        // The path is set although the profile comes from memory, because it decides where a later
        // Apply saves.
        store.SetPath(store.DefaultProfilePath());
        // Scramble undoes itself: here it turns plain text into the stored form, and in Saved it
        // turns the file back into text.
        EXPECT_TRUE(store.LoadProfileBytes(Scramble(Profile(accounts))));
    }
    // The profile file as saved, unscrambled.
    std::string Saved() const { return Scramble(ReadFile(dir / "defaultuser.dat")); }
};

TEST(AccountPageCommand, ParsesSaveAndDeleteWithEscapes) {
    // Also covers surrounding spaces, an escaped slash and an unknown key, which is ignored.
    std::optional<AccountPageCommand> save = ParseAccountPageCommand(
        R"( {"cmd":"save","id":12,"caption":"\"<&\n\u4e2d\ud83d\ude00","user":"u\/\\","password":"","extra":1} )");
    ASSERT_TRUE(save);
    // The pair d83d, de00 joins to code point 1F600: 10000 + (3D shifted left by 10 bits) + 200,
    // all in hex. In UTF-8 that is the four bytes F0 9F 98 80.
    EXPECT_EQ(*save, (AccountPageCommand{AccountPageCommand::Kind::kSave, 12, "\"<&\n中\xF0\x9F\x98\x80", "u/\\", ""}));

    // Keys may come in any order. A negative id is well-formed here, and it is left to Apply to
    // find no row for it.
    std::optional<AccountPageCommand> del = ParseAccountPageCommand(R"({"id":-3,"cmd":"delete"})");
    ASSERT_TRUE(del);
    EXPECT_EQ(del->kind, AccountPageCommand::Kind::kDelete);
    EXPECT_EQ(del->id, -3);
}

TEST(AccountPageCommand, RefusesMalformedOrIncompleteCommands) {
    for (const char* text : {
             "", "[]", "{", R"({"cmd":"delete"})", R"({"cmd":"delete","id":"1"})", R"({"cmd":"delete","id":1.5})",
             R"({"cmd":"delete","id":01})", R"({"cmd":"delete","id":1e3})", R"({"cmd":"drop","id":1})",
             R"({"cmd":"save","id":1,"caption":"c","user":"u"})", R"({"cmd":"save","id":1,"caption":"c","user":1,"password":""})",
             R"({"cmd":"delete","id":1,"id":2})", R"({"cmd":"delete","id":1} x)", R"({"cmd":"delete","id":1,})",
             R"({"cmd":"delete\u0000","id":1})", R"({"cmd":"save","id":1,"caption":"\ud800","user":"u","password":""})",
             R"({"cmd":"save","id":1,"caption":"\q","user":"u","password":""})", "{\"cmd\":\"de\nlete\",\"id\":1}",
             R"({"cmd":"delete","id":99999999999999999999999})"})
        EXPECT_FALSE(ParseAccountPageCommand(text)) << text;
}

TEST(AccountPageRows, ListsCaptionedAccountsAsDataAndQuotesEverything) {
    // L2 has no caption and L3 no user, so neither gets a row nor uses up an id: L4 is number 2.
    PageFixture page("<item location=\"L1\" user=\"u1\" caption=\"c1\" pass=\"p1\" origin=\"http://a.cn:81\"/>"
                     "<item location=\"L2\" user=\"nocaption\"/>"
                     "<item location=\"L3\" caption=\"nouser\"/>"
                     "<item location=\"L4\" user=\"u4\" caption=\"c4\"/>");
    // The site goes along to be shown; an account without one shows an empty site.
    EXPECT_EQ(page.rows.ListAll(), R"([{"id":1,"caption":"c1","user":"u1","password":"p1","site":"http://a.cn:81")"
                                   R"(,"keep":0,"proxy":"","proxyUser":"","proxyPassword":"","agent":""},)"
                                   R"({"id":2,"caption":"c4","user":"u4","password":"","site":"")"
                                   R"(,"keep":0,"proxy":"","proxyUser":"","proxyPassword":"","agent":""}])");
    EXPECT_EQ(JsonQuote(kNasty), R"("a\"b\u003cc&d\u003c/td>\u003cimg src=x onerror=alert(1)>\nline2\\ \t'")");
    EXPECT_EQ(JsonQuote(std::string("\x01\x1f", 2)), R"("\u0001\u001f")");
    // Fresh ids on every listing; the row of one account on its own.
    EXPECT_EQ(page.rows.RowFor("L4", "u4"), R"([{"id":3,"caption":"c4","user":"u4","password":"","site":"")"
                                            R"(,"keep":0,"proxy":"","proxyUser":"","proxyPassword":"","agent":""}])");
    // An account without a caption gives the same empty list as one that does not exist, not an
    // error.
    EXPECT_EQ(page.rows.RowFor("L2", "nocaption"), "[]");
    EXPECT_EQ(page.rows.RowFor("L9", "u"), "[]");
}

TEST(AccountPageRows, SaveWritesBackExactTextsAndFollowsTheRenamedUser) {
    PageFixture page("<item location=\"L\" user=\"u\" caption=\"c\" pass=\"p\" extra=\"x\"/>");
    page.rows.ListAll();
    // A command takes caption, user and password in that order, while SavedAccount below starts
    // with location, user and caption.
    ASSERT_TRUE(page.rows.Apply({AccountPageCommand::Kind::kSave, 1, kNasty, kNasty + "u", kNasty + "p"}));
    EXPECT_EQ(page.store.Accounts().List(),
              (std::vector<SavedAccount>{{"L", kNasty + "u", kNasty, kNasty + "p"}}));
    // Saved at once, attributes in place, and the saved text parses back to the same values.
    ProfileStore again(page.dir.Path());
    // A second store reads the file from disk, so this fails if Apply changed only the tree in
    // memory.
    again.SetPath(again.DefaultProfilePath());
    ASSERT_TRUE(again.LoadProfile());
    EXPECT_EQ(again.Accounts().List(), page.store.Accounts().List());
    // The user attribute still follows location, and the quote and < in it are escaped.
    EXPECT_NE(page.Saved().find("<item location=\"L\" user=\"a&quot;b&lt;c"), std::string::npos) << page.Saved();
    EXPECT_NE(page.Saved().find("extra=\"x\""), std::string::npos);

    // The same row saves again under its new user name.
    ASSERT_TRUE(page.rows.Apply({AccountPageCommand::Kind::kSave, 1, "c2", "u2", "p2"}));
    // Id 1 still works although the user name it was listed with is gone, so the row must have
    // taken over the new name.
    EXPECT_EQ(page.store.Accounts().List(), (std::vector<SavedAccount>{{"L", "u2", "c2", "p2"}}));
}

TEST(AccountPageRows, OneUserKeptForTwoSitesIsTwoRowsEachActingOnItsOwnAccount) {
    // Location and user are equal, and only the origin tells the two accounts apart. A search by
    // location and user alone could return A for both rows.
    PageFixture page("<item location=\"L\" user=\"u\" caption=\"A\" pass=\"pa\" origin=\"http://a.cn\"/>"
                     "<item location=\"L\" user=\"u\" caption=\"B\" pass=\"pb\" origin=\"http://b.cn\" "
                     "agent=\"UA-B\"/>");
    const std::string rows = page.rows.ListAll();
    EXPECT_NE(rows.find(R"("id":2,"caption":"B","user":"u","password":"pb","site":"http://b.cn")"
                        R"(,"keep":0,"proxy":"","proxyUser":"","proxyPassword":"","agent":"UA-B"})"),
              std::string::npos)
        << "the second row shows its own settings: " << rows;

    ASSERT_TRUE(page.rows.Apply({AccountPageCommand::Kind::kSave, 2, "B2", "u", "pb2"}));
    // Row 2 changed B and left A as it was. The user name stays the same, so a mix-up would show
    // in A's caption and password.
    EXPECT_EQ(page.store.Accounts().List(),
              (std::vector<SavedAccount>{{"L", "u", "A", "pa", "http://a.cn"}, {"L", "u", "B2", "pb2", "http://b.cn"}}));
    ASSERT_TRUE(page.rows.Apply({AccountPageCommand::Kind::kDelete, 2, "", "", ""}));
    EXPECT_EQ(page.store.Accounts().List(), (std::vector<SavedAccount>{{"L", "u", "A", "pa", "http://a.cn"}}));
    EXPECT_FALSE(page.rows.Apply({AccountPageCommand::Kind::kSave, 2, "x", "u", "y"})) << "its row is gone with it";
    EXPECT_EQ(page.store.Accounts().List(), (std::vector<SavedAccount>{{"L", "u", "A", "pa", "http://a.cn"}}));
}

TEST(AccountPageRows, UnknownAndDeletedIdsDoNothing) {
    PageFixture page("<item location=\"L\" user=\"a\" caption=\"A\"/><item location=\"L\" user=\"b\" caption=\"B\"/>");
    const std::vector<SavedAccount> before = page.store.Accounts().List();
    // Id 1 would be valid after a listing, but none has been made yet.
    for (long long id : {0LL, 3LL, -1LL, 1LL})
        EXPECT_FALSE(page.rows.Apply({AccountPageCommand::Kind::kDelete, id, "", "", ""})) << id << ": ids not given yet";
    EXPECT_EQ(page.store.Accounts().List(), before);

    page.rows.ListAll();
    ASSERT_TRUE(page.rows.Apply({AccountPageCommand::Kind::kDelete, 1, "", "", ""}));
    // The missing password is nullopt, which is not the same as an empty one: this item has no
    // pass attribute.
    EXPECT_EQ(page.store.Accounts().List(), (std::vector<SavedAccount>{{"L", "b", "B", std::nullopt}}));
    EXPECT_EQ(page.Saved().find("user=\"a\""), std::string::npos) << "the delete was saved";
    // The deleted row's id, for a save or a second delete, changes nothing.
    EXPECT_FALSE(page.rows.Apply({AccountPageCommand::Kind::kSave, 1, "x", "y", "z"}));
    EXPECT_FALSE(page.rows.Apply({AccountPageCommand::Kind::kDelete, 1, "", "", ""}));
    EXPECT_FALSE(page.rows.Apply({AccountPageCommand::Kind::kDelete, 7, "", "", ""}));
    EXPECT_EQ(page.store.Accounts().List(), (std::vector<SavedAccount>{{"L", "b", "B", std::nullopt}}));

    // An account removed behind the page's back: its row does nothing either.
    pugi::xml_node b = page.store.Accounts().Find("L", "b");
    // Taken straight out of the tree, so the row for id 2 still exists but its account does not.
    // Apply must notice that and must not create the account again.
    b.parent().remove_child(b);
    EXPECT_FALSE(page.rows.Apply({AccountPageCommand::Kind::kSave, 2, "x", "y", "z"}));
    EXPECT_TRUE(page.store.Accounts().List().empty());
}

TEST(AccountPageCommand, TakesTheSessionSettingsWhenThePageSendsThem) {
    std::optional<AccountPageCommand> save = ParseAccountPageCommand(
        R"({"cmd":"save","id":1,"caption":"c","user":"u","password":"p","keep":1,"proxy":"http://h:1",)"
        R"("proxyUser":"pu","proxyPassword":"pp","agent":"UA"})");
    ASSERT_TRUE(save && save->network);
    // The second field, the session id, stays empty: the page does not send one, and Apply decides
    // on it.
    EXPECT_EQ(*save->network, (AccountNetwork{true, "", "http://h:1", "pu", "pp", "UA"}));
    // An older page sends none: nothing of the session changes.
    EXPECT_FALSE(ParseAccountPageCommand(R"({"cmd":"save","id":1,"caption":"c","user":"u","password":"p"})")->network);
    std::optional<AccountPageCommand> clear = ParseAccountPageCommand(R"({"cmd":"clearlogin","id":4})");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->kind, AccountPageCommand::Kind::kClearLogin);
    // The number keep must be 0 or 1, and the session settings come all together or not at all.
    // The last case sends only two of the five.
    for (const char* text : {
             R"({"cmd":"save","id":1,"caption":"c","user":"u","password":"p","keep":2,"proxy":"","proxyUser":"","proxyPassword":"","agent":""})",
             R"({"cmd":"save","id":1,"caption":"c","user":"u","password":"p","keep":"1","proxy":"","proxyUser":"","proxyPassword":"","agent":""})",
             R"({"cmd":"save","id":1,"caption":"c","user":"u","password":"p","keep":1,"proxy":""})"})
        EXPECT_FALSE(ParseAccountPageCommand(text)) << text;
}

// Caption, user and password equal those in the profiles of the tests that use this, so the
// network settings are the only change.
AccountPageCommand SaveWith(long long id, const AccountNetwork& network) {
    AccountPageCommand command{AccountPageCommand::Kind::kSave, id, "c", "u", "p"};
    command.network = network;
    return command;
}

TEST(AccountPageRows, KeepLoginGivesAFolderNameAndUntickingOrDeletingRemovesTheFolder) {
    PageFixture page("<item location=\"L\" user=\"u\" caption=\"c\" pass=\"p\"/>");
    page.rows.ListAll();
    // The spaces around the proxy are there to be trimmed, while the capital H must survive.
    ASSERT_TRUE(page.rows.Apply(SaveWith(1, {true, "", " socks5://H:1080 ", "pu", "pp", "UA"})));
    const AccountNetwork kept = ReadAccountNetwork(page.store.Accounts().Find("L", "u"));
    // Ends the test on a bad id, since the id goes into the folder path used below.
    ASSERT_TRUE(IsSessionId(kept.sessionId));
    EXPECT_EQ(kept, (AccountNetwork{true, kept.sessionId, "socks5://H:1080", "pu", "pp", "UA"}));
    EXPECT_NE(page.Saved().find("session=\"" + kept.sessionId + "\""), std::string::npos);

    // Saving again keeps the folder's name; its data stays.
    const std::string folder = SessionFolder(page.store.Path(), kept.sessionId);
    // The folder is made here by hand, so there is something that the next save could wrongly
    // remove.
    MakePrivateFolder(folder);
    ASSERT_TRUE(page.rows.Apply(SaveWith(1, {true, "", "", "", "", ""})));
    // The empty proxy and agent replaced the old values, while the session id stayed although the
    // command carried none.
    EXPECT_EQ(ReadAccountNetwork(page.store.Accounts().Find("L", "u")), (AccountNetwork{true, kept.sessionId}));
    EXPECT_TRUE(std::filesystem::exists(folder));

    // "清除登录数据" empties it, unticking removes it and the name.
    std::ofstream(folder + "/cookies") << "x";
    ASSERT_TRUE(page.rows.Apply({AccountPageCommand::Kind::kClearLogin, 1, "", "", ""}));
    // The folder itself must stay, because the account still keeps its login and names this
    // folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    ASSERT_TRUE(page.rows.Apply(SaveWith(1, {false, "", "", "", "", ""})));
    EXPECT_FALSE(std::filesystem::exists(folder));
    // Equal to a default object, so the session id is gone as well as the keep flag.
    EXPECT_EQ(ReadAccountNetwork(page.store.Accounts().Find("L", "u")), AccountNetwork{});

    // Ticked again: a new folder name; deleting the account removes its folder.
    ASSERT_TRUE(page.rows.Apply(SaveWith(1, {true, "", "", "", "", ""})));
    // The name is read from the profile again, because unticking has dropped the earlier one.
    const std::string again = SessionFolder(page.store.Path(), ReadAccountNetwork(page.store.Accounts().Find("L", "u")).sessionId);
    MakePrivateFolder(again);
    ASSERT_TRUE(page.rows.Apply({AccountPageCommand::Kind::kDelete, 1, "", "", ""}));
    EXPECT_FALSE(std::filesystem::exists(again));
}

TEST(AccountPageRows, AMalformedProxyIsRefusedSayingWhatIsWrongAndNothingChanges) {
    PageFixture page("<item location=\"L\" user=\"u\" caption=\"c\" pass=\"p\"/>");
    page.rows.ListAll();
    // The text of the whole document is compared, so a change to any attribute shows.
    const std::string before = page.store.Document().XmlText();
    struct Case {
        AccountNetwork network;
        const char* why;
    };
    // In turn: no scheme, a port above 65535, a line feed in the proxy user and a carriage return
    // in the agent. The second value of each case is a word the message must contain, so the user
    // learns which part is wrong.
    for (const Case& c : {Case{{false, "", "proxy.cn:80"}, "http://"}, Case{{false, "", "http://h:99999"}, "端口"},
                          Case{{false, "", "http://h:80", "a\nb"}, "换行"}, Case{{false, "", "", "", "", "UA\r"}, "换行"}}) {
        AccountPageCommand command = SaveWith(1, c.network);
        // The new caption is valid by itself. It would reach the document if Apply wrote the
        // account before checking the proxy settings.
        command.caption = "changed";
        try {
            page.rows.Apply(command);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.network.proxy << " was taken";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
        EXPECT_EQ(page.store.Document().XmlText(), before);
    }
}

}  // namespace
}  // namespace xyf
