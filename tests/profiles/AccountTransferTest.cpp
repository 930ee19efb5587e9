/*
 * Runs account export and import against a profile store in a temporary directory, with a scripted
 * view giving the user's answers. An imported file is unscrambled and its folders are looked up
 * before its accounts and favourites are merged into the profile and saved. An account that
 * matches an existing one raises a question, and the outcome is announced in a last message box.
 * The tests therefore check three places: the document in memory, the files on disk and the boxes
 * the view recorded. Answers are used up in the order the boxes appear, so each script must follow
 * the order of the items in the file.
 */
#include "profiles/AccountTransfer.h"

#include "TestUtil.h"
#include "platform/Error.h"
#include "platform/FileIo.h"
#include "profiles/FakePrompter.h"
#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace xyf {
namespace {

using test::FakeView;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A flat copy of the attributes the tests compare. An absent attribute and an empty one both show
// up as "", so tests that care about the difference ask HasAttr as well.
struct Account {
    std::string location, user, caption, pass;
    bool operator==(const Account&) const = default;
};

// Accounts are the children of the root's first folder, returned in document order, so comparing
// with a whole list also checks positions.
std::vector<Account> Accounts(const ProfileStore& store) {
    std::vector<Account> out;
    for (pugi::xml_node e = ElementAt(store.Document().Root(), 0).first_child(); e; e = e.next_sibling())
        out.push_back({Attr(e, "location"), Attr(e, "user"), Attr(e, "caption"), Attr(e, "pass")});
    return out;
}

std::vector<std::string> MyGames(GameLists& lists) {
    std::vector<std::string> out;
    for (pugi::xml_node e = lists.MyGames().first_child(); e; e = e.next_sibling()) out.push_back(Attr(e, "location"));
    return out;
}

// An account file as another installation would have written it.
std::string AccountFile(const std::string& accounts, const std::string& games) {
    // The layout is positional: the root's first folder holds accounts, and the second holds the
    // favourites folder followed by the recently played one. The root password and the "recent"
    // item are there so that tests can show neither gets imported.
    return Scramble("<?xml version=\"1.0\"?>\r\n<folder password=\"theirs\"><folder>" + accounts +
                    "</folder><folder><folder>" + games + "</folder><folder><item location=\"recent\"/></folder>"
                    "</folder></folder>\r\n");
}

class AccountTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path comes first because saving writes to it. The folders must exist before
        // AddAccount, which appends to the root's first folder without checking for it.
        store.SetPath(store.NamedProfilePath("me"));
        lists.EnsureProfileFolders();
    }
    void AddAccount(const Account& a) {
        pugi::xml_node e = ElementAt(store.Document().Root(), 0).append_child("item");
        SetAttr(e, "location", a.location);
        SetAttr(e, "user", a.user);
        SetAttr(e, "caption", a.caption);
        SetAttr(e, "pass", a.pass);
    }
    // Returns the text of the newest box, or "" if none was ever shown. Boxes are not cleared
    // here, so a test that imports repeatedly and looks at single boxes has to clear them itself.
    std::string Import(const std::string& stored) {
        WriteFile(dir / "in.acc", stored);
        transfer.ImportAccounts(dir / "in.acc");
        return view.boxes.empty() ? "" : view.boxes.back().text;
    }

    // The order of these members matters: each one is built from those above it, and destruction
    // runs in reverse, so the directory outlives everything that uses it.
    TempDir dir;
    ProfileStore store{dir.Path()};
    FakeView view;
    GameLists lists{store, view};
    AccountTransfer transfer{store, lists, view};
};

TEST_F(AccountTransferTest, ImportIntoEmptyProfileAppendsInFileOrderWithoutQuestions) {
    // The third item has no user and is skipped, while the fourth counts in spite of its element
    // name. Likewise the favourite without a location is dropped, which leaves three accounts and
    // two favourites.
    const std::string file = AccountFile(
        "<item location=\"休闲\\连连看\\\" user=\"张三\" caption=\"大号\" pass=\"p1\"/>"
        "<item location=\"http://g/\" user=\"bob\"/>"
        "<item location=\"http://g/\" caption=\"no user\" pass=\"x\"/>"
        "<other location=\"L\" user=\"u\" pass=\"any element counts\"/>",
        "<item location=\"休闲\\连连看\\\"/><item caption=\"no location\"/><item location=\"http://g/\"/>");
    EXPECT_EQ(Import(file), "您的帐号已成功导入到游戏大厅！");
    ASSERT_EQ(view.boxes.size(), 1u) << "no questions, no favourite messages";
    EXPECT_EQ(view.boxes[0].caption, "提示");

    const std::vector<Account> expected = {{"休闲\\连连看\\", "张三", "大号", "p1"},
                                           {"http://g/", "bob", "", ""},
                                           {"L", "u", "", "any element counts"}};
    EXPECT_EQ(Accounts(store), expected);
    EXPECT_FALSE(HasAttr(store.Accounts().Find("http://g/", "bob"), "caption")) << "absent stays absent";
    EXPECT_EQ(MyGames(lists), (std::vector<std::string>{"休闲\\连连看\\", "http://g/"}));
    // The caption is made from the last part of the location: "休闲\连连看\" gives "连连看".
    EXPECT_EQ(Attr(ElementAt(lists.MyGames(), 0), "caption"), "连连看");
    EXPECT_EQ(ElementCount(lists.RecentGames()), 0u) << "recently played is not imported";
    EXPECT_FALSE(HasAttr(store.Document().Root(), "password")) << "their password is not imported";
    // Two favourites were added under a single hold, and a depth of zero shows that it was
    // released.
    EXPECT_EQ(view.holds, 1);
    EXPECT_EQ(view.holdDepth, 0);

    // A second store reads the file back, so this sees only what was really saved.
    ProfileStore disk(dir.Path());
    disk.SetPath(store.Path());
    ASSERT_TRUE(disk.LoadProfile());
    EXPECT_EQ(Accounts(disk), expected) << "saved";
}

TEST_F(AccountTransferTest, ExportThenImportAsksOncePerAccountAndOnlyYesOverwrites) {
    AddAccount({"A", "u1", "c1", "p1"});
    AddAccount({"B", "u2", "c2", "p2"});
    lists.AddMyGame("A", false);
    transfer.ExportAccounts(dir / "out.acc");
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "您的帐号已成功导出，请妥善保管您的帐号。");
    EXPECT_EQ(view.boxes[0].caption, "提示");

    // Same bytes as the profile file of the same document.
    store.SaveProfile();
    EXPECT_EQ(ReadFile(dir / "out.acc"), ReadFile(store.Path()));
    // It holds the passwords: the user's own.
    EXPECT_EQ(std::filesystem::status(dir / "out.acc").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // These edits touch only the document in memory. The exported file still has c1 and p2, which
    // makes it visible below which account was overwritten.
    pugi::xml_node a = store.Accounts().Find("A", "u1");
    SetAttr(a, "caption", "changed");
    SetAttr(store.Accounts().Find("B", "u2"), "pass", "changed");
    view.boxes.clear();
    // One answer per box in order: No keeps A's "changed" caption, Yes gives B its p2 back, and OK
    // closes the success message.
    view.answers = {kResultNo, kResultYes, kResultOk};
    transfer.ImportAccounts(dir / "out.acc");

    ASSERT_EQ(view.boxes.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(view.boxes[i].text, "游戏大厅中有相同的帐号，是否覆盖？");
        EXPECT_EQ(view.boxes[i].caption, "确认");
        EXPECT_EQ(view.boxes[i].buttons, MessageButtons::YesNo);
    }
    EXPECT_EQ(view.boxes[2].text, "您的帐号已成功导入到游戏大厅！");
    EXPECT_EQ(Accounts(store), (std::vector<Account>{{"A", "u1", "changed", "p1"}, {"B", "u2", "c2", "p2"}}));
    // The favourite in the file is already listed, so it is neither added twice nor reported in a
    // box.
    EXPECT_EQ(MyGames(lists), std::vector<std::string>{"A"});
}

TEST_F(AccountTransferTest, OnlyYesCountsAndMissingAttributesAreRemoved) {
    AddAccount({"A", "u", "mine", "secret"});
    // Each script holds a single answer, which the overwrite question uses up; the success box
    // then gets the default OK. Even OK and 0 must leave the account as it was.
    for (int answer : {kResultNo, kResultCancel, kResultOk, 0}) {
        view.answers = {answer};
        Import(AccountFile("<item location=\"A\" user=\"u\" caption=\"theirs\"/>", ""));
        EXPECT_EQ(Accounts(store), (std::vector<Account>{{"A", "u", "mine", "secret"}})) << answer;
    }
    view.answers = {kResultYes};
    Import(AccountFile("<item location=\"A\" user=\"u\" caption=\"theirs\"/>", ""));
    // Overwriting replaces the whole entry: the file has no pass, so the old "secret" is removed
    // instead of surviving beside the new caption.
    EXPECT_EQ(Accounts(store), (std::vector<Account>{{"A", "u", "theirs", ""}}));
    EXPECT_FALSE(HasAttr(store.Accounts().Find("A", "u"), "pass"));
}

TEST_F(AccountTransferTest, OtherUserOrLocationCaseIsNewAndRepeatsInFileAreAsked) {
    AddAccount({"http://g/", "bob", "b", "1"});
    // Location and user are compared with case. Alice and the upper-case location are new and get
    // appended without a question. The third item then matches the alice just added, and Yes
    // changes her pass from 2 to 4 in place.
    view.answers = {kResultYes, kResultOk};
    Import(AccountFile("<item location=\"http://g/\" user=\"alice\" pass=\"2\"/>"
                       "<item location=\"HTTP://G/\" user=\"bob\" pass=\"3\"/>"
                       "<item location=\"http://g/\" user=\"alice\" pass=\"4\"/>",
                       ""));
    ASSERT_EQ(view.boxes.size(), 2u) << "only the repeated alice entry asks";
    EXPECT_EQ(view.boxes[0].caption, "确认");
    EXPECT_EQ(Accounts(store), (std::vector<Account>{{"http://g/", "bob", "b", "1"},
                                                     {"http://g/", "alice", "", "4"},
                                                     {"HTTP://G/", "bob", "", "3"}}));
}

// Sites travel with the accounts; an account of another site is another account, and a file of
// an older version (no sites) overwrites as before, leaving the account without one.
TEST_F(AccountTransferTest, SitesTravelWithTheAccounts) {
    AddAccount({"G", "u", "mine", "p1"});
    // Account has no field for the site, so it is set on the node afterwards.
    SetAttr(store.Accounts().Find("G", "u"), "origin", "http://a.cn");
    AddAccount({"G", "old", "old", "p2"});
    SetAttr(store.Accounts().Find("G", "old"), "origin", "http://a.cn");
    transfer.ExportAccounts(dir / "out.acc");
    // Applying Scramble to scrambled text gives the plain text back, so the same function serves
    // for reading.
    EXPECT_NE(Scramble(ReadFile(dir / "out.acc")).find("origin=\"http://a.cn\""), std::string::npos);

    view.boxes.clear();
    // The first Yes is for u at a.cn, the second for "old", whose item names no site and so
    // matches by location and user alone. The b.cn and H items match nothing and are appended,
    // which is why they come last in the expected list.
    view.answers = {kResultYes, kResultYes, kResultOk};
    Import(AccountFile("<item location=\"G\" user=\"u\" caption=\"same site\" pass=\"p3\" origin=\"http://a.cn\"/>"
                       "<item location=\"G\" user=\"u\" caption=\"other site\" pass=\"p4\" origin=\"http://b.cn\"/>"
                       "<item location=\"G\" user=\"old\" caption=\"older file\" pass=\"p5\"/>"
                       "<item location=\"H\" user=\"v\" pass=\"p6\" origin=\"https://h.cn\"/>",
                       ""));
    ASSERT_EQ(view.boxes.size(), 3u) << "asked for the same site and for the file without one";
    EXPECT_EQ(Accounts(store), (std::vector<Account>{{"G", "u", "same site", "p3"},
                                                     {"G", "old", "older file", "p5"},
                                                     {"G", "u", "other site", "p4"},
                                                     {"H", "v", "", "p6"}}));
    const SavedAccounts ours = store.Accounts();
    EXPECT_EQ(SavedAccounts::Origin(ours.Find("G", "u")), "http://a.cn");
    EXPECT_EQ(SavedAccounts::Origin(ours.FindForSite("G", "u", "http://b.cn")), "http://b.cn");
    EXPECT_EQ(SavedAccounts::Origin(ours.Find("G", "old")), "") << "the older file's account has no site: it asks";
    EXPECT_EQ(SavedAccounts::Origin(ours.Find("H", "v")), "https://h.cn");
}

TEST_F(AccountTransferTest, CancelledDialogsDoNothing) {
    transfer.ExportAccounts(std::nullopt);
    transfer.ImportAccounts(std::nullopt);
    EXPECT_TRUE(view.boxes.empty());
    // An empty directory shows that no profile was saved along the way either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
}

TEST_F(AccountTransferTest, ExportThatCannotWriteSaysSoOnly) {
    // A regular file stands where the path needs a folder, so the write fails whatever rights the
    // user has.
    WriteFile(dir / "afile", "");
    transfer.ExportAccounts(dir / "afile/out.acc");
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "导出帐号失败！无法写入文件，请确保有相应权限！");
    EXPECT_EQ(view.boxes[0].caption, "提示");
}

TEST_F(AccountTransferTest, UnparsableFilesFailWithMessageAndChangeNothing) {
    AddAccount({"A", "u", "c", "p"});
    const std::string before = store.Document().XmlText();
    const std::string plain = "<?xml version=\"1.0\"?><folder><folder><item location=\"X\" user=\"x\"/></folder>"
                              "<folder><folder/></folder></folder>";
    // Four ways to be broken: valid XML that was not scrambled, an empty file, scrambled XML
    // without a declaration, and foreign binary data. The binary string needs its explicit length
    // of 11, as its zero bytes would otherwise end it early.
    for (const std::string& bad : {plain, std::string(), Scramble("<folder><folder/><folder><folder/></folder></folder>"),
                                   std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)}) {
        view.boxes.clear();
        EXPECT_EQ(Import(bad), "导入帐号失败！文件格式错误或已损坏！");
        EXPECT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(store.Document().XmlText(), before);
    }
    EXPECT_FALSE(std::filesystem::exists(store.Path())) << "nothing saved";
    // A file that is not there raises an Error, unlike a broken one, which only shows the message.
    EXPECT_THROW(transfer.ImportAccounts(dir / "missing.acc"), Error);
}

TEST_F(AccountTransferTest, MissingFoldersStopWithErrorBeforeAnythingMerges) {
    // No game-list folder: both folders are looked at first, so no account is merged either.
    const std::string before = store.Document().XmlText();
    EXPECT_THROW(Import(Scramble("<?xml version=\"1.0\"?><folder><folder><item location=\"A\" user=\"u\"/>"
                                 "</folder></folder>")),
                 Error);
    EXPECT_FALSE(store.Accounts().Find("A", "u"));
    EXPECT_EQ(store.Document().XmlText(), before);
    EXPECT_TRUE(view.boxes.empty()) << "no success message";
    // The same must hold with no folders at all, and with a second folder that lacks the
    // favourites list inside it.
    EXPECT_THROW(Import(Scramble("<?xml version=\"1.0\"?><folder/>")), Error);
    EXPECT_THROW(Import(Scramble("<?xml version=\"1.0\"?><folder><folder/><folder/></folder>")), Error);
}

TEST_F(AccountTransferTest, OnlyRegularFilesOfSaneSizeAreRead) {
    // A FIFO nobody writes, a device, a folder and a file over the limit are broken account files:
    // the failure message at once, nothing read, nothing changed.
    const std::filesystem::path fifo = dir / "pipe.acc";
    // Opening a FIFO for reading normally blocks until a writer appears, so an import that did
    // this would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path huge = dir / "huge.acc";
    // The content is a valid account file before it is enlarged. Being one byte over the limit is
    // checked with a file that starts out well-formed.
    WriteFile(huge, AccountFile("<item location=\"A\" user=\"u\"/>", ""));
    std::filesystem::resize_file(huge, AccountTransfer::kMaxAccountFileBytes + 1);  // sparse
    const std::filesystem::path folder = dir / "folder.acc";
    std::filesystem::create_directory(folder);
    const std::string before = store.Document().XmlText();
    for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/zero"), folder, huge}) {
        view.boxes.clear();
        transfer.ImportAccounts(path.string());
        ASSERT_EQ(view.boxes.size(), 1u) << path;
        EXPECT_EQ(view.boxes[0].text, "导入帐号失败！文件格式错误或已损坏！") << path;
        EXPECT_EQ(store.Document().XmlText(), before) << path;
    }
    // The limit itself is a size that is read.
    WriteFile(dir / "small", "12345");
    // Five bytes pass a limit of 5 and fail a limit of 4, so the bound is inclusive.
    EXPECT_EQ(ReadRegularFile(dir / "small", 5), std::optional<std::string>("12345"));
    EXPECT_EQ(ReadRegularFile(dir / "small", 4), std::nullopt);
}

TEST_F(AccountTransferTest, TreeHoldIsReleasedWhenSavingAFavouriteFails) {
    // The folder of this path does not exist, so saving throws once the favourite is already in
    // the document.
    store.SetPath(dir / "no-such-folder/me.dat");
    EXPECT_THROW(Import(AccountFile("", "<item location=\"G\"/>")), Error);
    // The hold was taken once and given back although the Error left the import early; otherwise
    // the view's tree would stay frozen.
    EXPECT_EQ(view.holds, 1);
    EXPECT_EQ(view.holdDepth, 0);
    EXPECT_EQ(MyGames(lists), std::vector<std::string>{"G"}) << "memory keeps the change";
}

}  // namespace
}  // namespace xyf
