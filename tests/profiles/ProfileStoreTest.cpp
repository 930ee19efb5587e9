/*
 * Tests the life of a profile: where its file lies, how it is loaded, saved, cleared and protected
 * by a password. A store needs SetPath before it can load or save a file, while LoadProfileBytes
 * fills the document straight from scrambled text. Saving scrambles the document's XML and writes
 * it; loading reverses that and tells a missing file from a damaged or unreadable one. The tests
 * work in temporary folders and compare file contents, permissions and the document left in
 * memory.
 */
#include "profiles/ProfileStore.h"

#include "TestUtil.h"
#include "platform/Error.h"
#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace xyf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Shared sample with two accounts, Chinese texts, backslashes in a location and a root password in
// clear, so one round trip covers them together.
constexpr const char* kProfileXml =
    "<?xml version=\"1.0\"?>\r\n"
    "<folder password=\"旧密码\">\r\n"
    "\t<folder>\r\n"
    "\t\t<item location=\"休闲游戏\\连连看\\\" user=\"张三\" caption=\"大号\" pass=\"p1\"/>\r\n"
    "\t\t<item location=\"http://game.example/\" user=\"bob\" caption=\"b\" pass=\"p2\"/>\r\n"
    "\t</folder>\r\n"
    "\t<folder><folder/><folder/></folder>\r\n"
    "</folder>\r\n";

TEST(ProfileStore, FileLocationsHangOffTheProgramFolder) {
    ProfileStore store("/opt/xyf");
    EXPECT_EQ(store.DefaultProfilePath(), "/opt/xyf/defaultuser.dat");
    EXPECT_EQ(store.NamedProfilePath("小明"), "/opt/xyf/userdata/小明.dat");
    EXPECT_EQ(store.UserDataFolder(), "/opt/xyf/userdata");
    // A trailing slash on the program folder must not show up doubled in the paths built from it.
    EXPECT_EQ(ProfileStore("/opt/xyf/").DefaultProfilePath(), "/opt/xyf/defaultuser.dat");
}

TEST(ProfileStore, SaveWritesScrambledTextAndCreatesUserdataEvenForDefaultProfile) {
    TempDir dir;
    ProfileStore store(dir.Path());
    store.SetPath(store.DefaultProfilePath());
    ASSERT_TRUE(store.LoadProfileBytes(Scramble(kProfileXml)));
    // The default profile lies beside userdata, not in it, yet this call must create that folder
    // too.
    store.SaveProfile();

    EXPECT_TRUE(std::filesystem::is_directory(dir / "userdata"));
    const std::string stored = ReadFile(dir / "defaultuser.dat");
    EXPECT_EQ(stored, Scramble(store.Document().XmlText()));
    // Scrambling is its own inverse, so a second pass gives back readable XML.
    EXPECT_TRUE(Scramble(stored).starts_with("<?xml version=\"1.0\""));
    // The two entries are defaultuser.dat and userdata; a leftover temporary file would make
    // three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "no temp files left";

    // Read back into a fresh store: Chinese texts come back unchanged.
    ProfileStore again(dir.Path());
    again.SetPath(again.DefaultProfilePath());
    ASSERT_TRUE(again.LoadProfile());
    EXPECT_EQ(again.Document().XmlText(), store.Document().XmlText());
    pugi::xml_node acc = again.Accounts().Find("休闲游戏\\连连看\\", "张三");
    ASSERT_TRUE(acc);
    EXPECT_EQ(Attr(acc, "caption"), "大号");
}

TEST(ProfileStore, ProfilesAndTheUserdataFolderAreTheUsersOwn) {
    namespace fs = std::filesystem;
    TempDir dir;
    ProfileStore store(dir.Path());
    // One path lies directly in the program folder and the other in userdata, so the modes are
    // checked in both places.
    for (const std::string& path : {store.DefaultProfilePath(), store.NamedProfilePath("小明")}) {
        store.SetPath(path);
        ASSERT_TRUE(store.LoadProfileBytes(Scramble(kProfileXml)));
        store.SaveProfile();
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write) << path;
    }
    // The folder carries the execute bit as well, since its owner needs that to reach the files in
    // it.
    EXPECT_EQ(fs::status(store.UserDataFolder()).permissions(), fs::perms::owner_all);
}

TEST(ProfileStore, LoadWithoutFileKeepsDocumentAndEmptyPathSavesNothing) {
    TempDir dir;
    ProfileStore store(dir.Path());
    ASSERT_TRUE(store.LoadProfileBytes(Scramble(kProfileXml)));
    store.SetPath(store.NamedProfilePath("nobody"));
    // A missing file counts as success and leaves the document alone, so the account loaded from
    // memory is still found.
    EXPECT_TRUE(store.LoadProfile());
    EXPECT_TRUE(store.Accounts().Find("http://game.example/", "bob"));

    // An empty path turns both loading and saving into successful no-ops. The save does not even
    // create userdata.
    store.SetPath("");
    EXPECT_TRUE(store.LoadProfile());
    store.SaveProfile();
    EXPECT_FALSE(std::filesystem::exists(dir / "userdata"));
}

TEST(ProfileStore, DamagedFileGivesFalseEmptyDocumentAndIsKept) {
    TempDir dir;
    ProfileStore store(dir.Path());
    std::filesystem::create_directory(dir / "userdata");
    store.SetPath(store.NamedProfilePath("alice"));
    // Scrambling keeps the length, so 60 bytes of file are 60 bytes of XML. That cuts the text off
    // inside the second "<folder" tag.
    const std::string damaged = Scramble(kProfileXml).substr(0, 60);
    WriteFile(store.Path(), damaged);

    // A good document is loaded first, so the empty one afterwards shows that the failed load
    // cleared it.
    ASSERT_TRUE(store.LoadProfileBytes(Scramble(kProfileXml)));
    EXPECT_FALSE(store.LoadProfile());
    // The node that remains is the declaration, as there is no root any more.
    EXPECT_EQ(store.Document().TopLevelCount(), 1u);
    EXPECT_FALSE(store.Document().Root());
    EXPECT_EQ(ReadFile(store.Path()), damaged) << "loading never writes";
}

TEST(ProfileStore, UnreadableFileThrowsOpenError) {
    TempDir dir;
    ProfileStore store(dir.Path());
    store.SetPath(dir / "defaultuser.dat");
    WriteFile(store.Path(), Scramble(kProfileXml));
    std::filesystem::permissions(store.Path(), std::filesystem::perms::none);
    // A process with root rights can read the file despite its mode, so the expected error would
    // not occur.
    if (::access(store.Path().c_str(), R_OK) == 0) GTEST_SKIP() << "running with rights that ignore file modes";
    // A file that exists but cannot be opened throws; the false result is kept for damaged
    // contents.
    EXPECT_THROW(store.LoadProfile(), Error);
}

TEST(ProfileStore, FailedSaveReportsErrorKeepsMemoryAndOldFile) {
    TempDir dir;
    ProfileStore store(dir.Path());
    store.SetPath(store.DefaultProfilePath());
    ASSERT_TRUE(store.LoadProfileBytes(Scramble(kProfileXml)));
    store.SaveProfile();
    const std::string before = ReadFile(store.Path());

    // A full disk, simulated by a file size limit below the document's size.
    SetAttr(store.Document().Root(), "password", std::string(4096, 'x'));
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays as it was, which lets the process raise
    // the soft one again afterwards.
    struct rlimit small = old;
    small.rlim_cur = 512;
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // store can report, so this must come before the limit is set.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    // The exception is caught here so that limit and handler are restored before anything is
    // checked. If nothing is thrown, the error stays empty and the first check fails.
    try {
        store.SaveProfile();
    } catch (const Error& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(error.starts_with("Cannot create file \"" + store.Path() + "\".")) << error;
    EXPECT_EQ(ReadFile(store.Path()), before) << "old profile survives a failed write whole";
    // The change that could not be written stays in memory, so a later save can still store it.
    EXPECT_EQ(Attr(store.Document().Root(), "password").size(), 4096u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "no temp files left";

    // A userdata that cannot be a folder stops the save as well.
    TempDir other;
    // A regular file takes the name that the save needs for its folder.
    WriteFile(other / "userdata", "");
    ProfileStore blocked(other.Path());
    blocked.SetPath(blocked.DefaultProfilePath());
    EXPECT_THROW(blocked.SaveProfile(), Error);
}

TEST(ProfileStore, ClearRemovesRootKeepsDeclaration) {
    ProfileStore store("/nowhere");
    // Clearing a store that never had a root is allowed and leaves its declaration in place.
    store.ClearProfile();
    EXPECT_EQ(store.Document().TopLevelCount(), 1u);
    ASSERT_TRUE(store.LoadProfileBytes(Scramble(kProfileXml)));
    store.ClearProfile();
    EXPECT_EQ(store.Document().TopLevelCount(), 1u);
    EXPECT_EQ(store.Document().TopLevel(0).type(), pugi::node_declaration);
    EXPECT_FALSE(store.Accounts().Find("http://game.example/", "bob"));
}

TEST(ProfileStore, PasswordHashedOnSetEarlierPlainFormStillMatches) {
    TempDir dir;
    ProfileStore store(dir.Path());
    EXPECT_FALSE(store.CheckPassword("x")) << "no root";
    store.EnsureSkeleton();
    // A missing password is not the same as an empty one: without the attribute even "" is
    // refused.
    EXPECT_FALSE(store.CheckPassword("")) << "skeleton without password";
    EXPECT_FALSE(store.CheckPassword("x"));

    store.SetPassword("秘密 pw");
    const std::string stored = Attr(store.Document().Root(), "password");
    EXPECT_TRUE(stored.starts_with("$argon2id$")) << stored;
    EXPECT_EQ(stored.find("秘密"), std::string::npos);
    store.SetPath(store.NamedProfilePath("u"));
    store.SaveProfile();
    // Checking in a second store shows that the hash survives XML, scrambling and the file
    // unchanged.
    ProfileStore again(dir.Path());
    again.SetPath(again.NamedProfilePath("u"));
    ASSERT_TRUE(again.LoadProfile());
    EXPECT_TRUE(again.CheckPassword("秘密 pw"));
    EXPECT_FALSE(again.CheckPassword("秘密 PW"));
    EXPECT_FALSE(again.CheckPassword(""));

    // Values written by earlier versions hold the password itself.
    EXPECT_TRUE(PasswordMatches("plain", "plain"));
    EXPECT_FALSE(PasswordMatches("plain", "Plain"));
    EXPECT_TRUE(PasswordMatches("$2y$ looks hashed", "$2y$ looks hashed")) << "only $argon2 counts as hashed";
    // The prefix decides how a value is compared. This one counts as a hash, so equal text does
    // not help it and verification fails.
    EXPECT_FALSE(PasswordMatches("$argon2id$broken", "$argon2id$broken"));
    EXPECT_FALSE(IsHashedPassword("argon2"));
}

TEST(ProfileStore, SkeletonHasItsFoldersInOrder) {
    ProfileStore store("/nowhere");
    pugi::xml_node root = store.EnsureSkeleton();
    // The two top-level nodes are the declaration and the root.
    EXPECT_EQ(store.Document().TopLevelCount(), 2u);
    EXPECT_FALSE(HasAttr(root, "password"));
    ASSERT_EQ(ElementCount(root), 2u);
    // The first folder holds accounts and starts empty; the second has two folders of its own, one
    // for each game list.
    EXPECT_EQ(ElementCount(ElementAt(root, 0)), 0u);
    EXPECT_EQ(ElementCount(ElementAt(root, 1)), 2u);
    EXPECT_EQ(store.EnsureSkeleton(), root) << "an existing root is kept";
    // The exact text pins the file format: CRLF line ends, tab indents and a space before the
    // slash of an empty element.
    EXPECT_EQ(store.Document().XmlText(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<folder>\r\n\t<folder />\r\n\t<folder>\r\n"
              "\t\t<folder />\r\n\t\t<folder />\r\n\t</folder>\r\n</folder>\r\n");
}

}  // namespace
}  // namespace xyf
