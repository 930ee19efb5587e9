/*
 * Runs ProfileLogin against real files in a temporary folder and checks what each outcome leaves
 * in the shell's store, the login setting and the profile files. Validate tries a name and
 * password without touching the shell's store; Adopt hands the profile over only after a success,
 * and Cancel empties the shell's path. Write failures that did not stop a login are read from
 * Afterwards. The fixture gives the shell an account of its own, so a test can see whether its
 * document was replaced. The last two tests cover the profile offered at the start and the layout
 * of the two modes.
 */
#include "shell/login/ProfileLogin.h"

#include "profiles/Scrambler.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace xyf {
namespace {

using namespace test;
using Kind = LoginOutcome::Kind;

// The hashing cost the fixture sets on the shell's store before a ProfileLogin is made from it.
constexpr PasswordCost kCheap{1, 8192};

// alice as an earlier version stored her: the password in the clear, one saved account.
constexpr const char* kAliceXml =
    "<?xml version=\"1.0\"?>\r\n"
    "<folder password=\"alice-pw\"><folder>"
    "<item location=\"休闲游戏\\连连看\\\" user=\"a1\" caption=\"c\" pass=\"game-pw\"/>"
    "</folder><folder><folder/><folder/></folder></folder>\r\n";

// Keeps the permission bits and drops the file type, so the result compares directly with a value
// such as 0600. A path that cannot be examined gives 0, which fails such a comparison as well.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Each test starts with alice's profile on disk, no login name set and the shell working on
// another profile.
class ProfileLoginTest : public ::testing::Test {
protected:
    // Declared first because the settings and the store take their paths from it; it is also
    // destroyed last.
    TempDir folder;
    Settings settings{folder / "x.ini"};
    ProfileStore shell{folder.Path()};

    ProfileLoginTest() {
        shell.SetPasswordCost(kCheap);
        std::filesystem::create_directory(folder / "userdata");
        WriteFile(folder / "userdata/alice.dat", Scramble(kAliceXml));
        // The shell works on a profile with one account while the dialog is open.
        shell.SetPath(shell.DefaultProfilePath());
        // The account exists in memory only, as nothing here saves it. It goes into the first
        // folder, where ShellUser looks.
        shell.EnsureSkeleton().first_child().append_child("item").append_attribute("user") = "shell";
    }

    // Tells whose document the shell holds: "shell" for its own, "a1" once alice's is adopted. A
    // profile without accounts gives an empty string, since pugixml lets missing nodes be read.
    std::string ShellUser() const {
        return shell.Document().Root().first_child().first_child().attribute("user").value();
    }
};

// Every refusal in the order the confirmation checks: the message, no file touched, the shell's
// profile and General/login as they were.
TEST_F(ProfileLoginTest, RefusalsInTheirOrderTouchNothing) {
    struct Case {
        LoginMode mode;
        std::string name, password, confirm;
        std::string message;
        bool focusName = false;
    };
    const LoginMode in = LoginMode::kLogin, add = LoginMode::kNewProfile;
    // Several rows break two rules at once to fix which one is told. For example, a new "bob" with
    // "" and "x" is told that the passwords differ, not that one is empty, and a login as unknown
    // "bob" with no password is told about the name. "../alice" comes with alice's right password,
    // so only the check of the name can refuse it.
    const Case cases[] = {
        {in, "", "pw", "", kEnterNameText},
        {add, "", "", "", kEnterNameText},
        {add, "alice", "", "", kNameTakenText, true},  // before any password check
        {add, "alice", "a", "b", kNameTakenText, true},
        {add, "bob", "a", "b", kPasswordsDifferText},
        {add, "bob", "", "x", kPasswordsDifferText},
        {add, "bob", "", "", kEmptyPasswordText},      // equal comes first
        {in, "bob", "pw", "", kNoSuchNameText},
        {in, "bob", "", "", kNoSuchNameText},
        {in, "alice", "", "", kEmptyPasswordText},
        {in, "alice", "Alice-pw", "", kWrongPasswordText},
        {in, "alice", "alice-p", "", kWrongPasswordText},
        {in, "../alice", "alice-pw", "", ProfileNameMessage(ProfileNameFault::kForbiddenCharacter)},
        {add, "a\x01", "pw", "pw", ProfileNameMessage(ProfileNameFault::kControlCharacter)},
        {add, "..", "pw", "pw", ProfileNameMessage(ProfileNameFault::kDotsOnly)},
        {add, std::string(300, 'x'), "pw", "pw", ProfileNameMessage(ProfileNameFault::kTooLong)},
    };
    // A value no case uses, so a refusal that wrote the setting would show.
    settings.SetLogin("before");
    const std::string alice = ReadFile(folder / "userdata/alice.dat");
    for (const Case& c : cases) {
        // A new object for each case, so nothing from one refusal can affect the next.
        ProfileLogin login(shell, settings);
        const LoginOutcome o = login.Validate({c.mode, c.name, c.password, c.confirm});
        EXPECT_EQ(o.kind, Kind::kRefused) << c.name;
        EXPECT_EQ(o.text, c.message) << c.name << "/" << c.password;
        EXPECT_EQ(o.focusName, c.focusName) << c.name;
        EXPECT_FALSE(login.Succeeded());
        // Counts the folder's entries; the empty braces are the end iterator. One entry means
        // alice.dat alone, so a refused new name left no file behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "userdata"), {}), 1) << c.name;
        EXPECT_EQ(ReadFile(folder / "userdata/alice.dat"), alice);
        EXPECT_EQ(shell.Path(), shell.DefaultProfilePath());
        EXPECT_EQ(ShellUser(), "shell");
        EXPECT_EQ(settings.Login(), "before");
    }
    // kNotText has no row above, so here it is only checked to have a text at all.
    for (ProfileNameFault f : {ProfileNameFault::kForbiddenCharacter, ProfileNameFault::kDotsOnly, ProfileNameFault::kTooLong,
                               ProfileNameFault::kNotText})
        EXPECT_FALSE(ProfileNameMessage(f).empty());
}

TEST_F(ProfileLoginTest, NewProfileIsSavedPrivateWithItsPasswordHashedAndBecomesTheShellsOnAdopt) {
    // Without the folder the list of names must be empty rather than an error, and Validate has to
    // make the folder itself.
    std::filesystem::remove_all(folder / "userdata");
    ProfileLogin login(shell, settings);
    EXPECT_TRUE(login.ProfileNames().empty());
    const LoginOutcome o = login.Validate({LoginMode::kNewProfile, "bob", "bob-pw", "bob-pw"});
    ASSERT_EQ(o.kind, Kind::kSucceeded) << o.text;
    EXPECT_TRUE(login.Succeeded());
    // The setting is written by Validate already, before the profile is adopted.
    EXPECT_EQ(settings.Login(), "bob");
    const std::string path = folder / "userdata/bob.dat";
    // Only the owner may read the file or enter the folder, since a profile holds saved passwords.
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(folder / "userdata"), 0700u);
    // The file holds the skeleton with the hashed password.
    ProfileStore saved(folder.Path());
    // A second store reads the file back, so the checks below see what is on disk and not what the
    // login holds in memory.
    saved.SetPath(path);
    ASSERT_TRUE(saved.LoadProfile());
    const pugi::xml_node root = saved.Document().Root();
    // The prefix is the algorithm tag that begins an encoded Argon2id hash.
    EXPECT_EQ(std::string(root.attribute("password").value()).rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(saved.CheckPassword("bob-pw"));
    ASSERT_TRUE(root.child("folder").next_sibling("folder"));
    // The skeleton is two folders under the root, the second of them holding two more.
    EXPECT_EQ(std::distance(root.child("folder").next_sibling("folder").begin(), root.child("folder").next_sibling("folder").end()), 2);
    // Until adopted the shell keeps its own profile.
    EXPECT_EQ(ShellUser(), "shell");
    login.Adopt();
    EXPECT_EQ(shell.Path(), path);
    EXPECT_TRUE(shell.CheckPassword("bob-pw"));
    // The names come from the files in userdata, without the ".dat" ending.
    EXPECT_EQ(login.ProfileNames(), std::vector<std::string>{"bob"});
}

TEST_F(ProfileLoginTest, ClearPasswordLogsInAndIsStoredHashedAfterwards) {
    ProfileLogin login(shell, settings);
    const std::string before = ReadFile(folder / "userdata/alice.dat");
    // The same object is used for the wrong and the right password, so a refusal must not block a
    // later success.
    ASSERT_EQ(login.Validate({LoginMode::kLogin, "alice", "wrong", ""}).kind, Kind::kRefused);
    EXPECT_EQ(ReadFile(folder / "userdata/alice.dat"), before) << "a wrong password writes nothing";
    ASSERT_EQ(login.Validate({LoginMode::kLogin, "alice", "alice-pw", ""}).kind, Kind::kSucceeded);
    // Empty because both writes worked: the hashed profile and the login setting.
    EXPECT_TRUE(login.Afterwards().empty());
    ProfileStore saved(folder.Path());
    saved.SetPath(folder / "userdata/alice.dat");
    ASSERT_TRUE(saved.LoadProfile());
    EXPECT_FALSE(saved.PasswordStoredInClear());
    EXPECT_TRUE(saved.CheckPassword("alice-pw"));
    EXPECT_EQ(saved.Accounts().SavedPassword("休闲游戏\\连连看\\", "a1"), "game-pw") << "the accounts stay";
    login.Adopt();
    EXPECT_EQ(shell.Accounts().SavedPassword("休闲游戏\\连连看\\", "a1"), "game-pw");
    // The hashed password logs in as well, without writing the file again.
    const std::string hashed = ReadFile(folder / "userdata/alice.dat");
    ProfileLogin again(shell, settings);
    EXPECT_EQ(again.Validate({LoginMode::kLogin, "alice", "alice-pw", ""}).kind, Kind::kSucceeded);
    // Equal bytes show that the password was not hashed again, as a new hash would normally carry
    // a new salt and change the file.
    EXPECT_EQ(ReadFile(folder / "userdata/alice.dat"), hashed);
}

TEST_F(ProfileLoginTest, DamagedProfileIsRefusedAndKeptByteForByte) {
    const std::string damaged = "\x9c\x01not a profile\xff";
    WriteFile(folder / "userdata/carol.dat", damaged);
    WriteFile(folder / "userdata/empty.dat", "");
    // Two kinds of damage: bytes that are no profile, and a file with nothing in it. An empty file
    // must not pass for a new profile.
    for (const char* name : {"carol", "empty"}) {
        ProfileLogin login(shell, settings);
        const LoginOutcome o = login.Validate({LoginMode::kLogin, name, "pw", ""});
        EXPECT_EQ(o.kind, Kind::kRefused);
        EXPECT_EQ(o.text, kDamagedLoginText);
        // The name counts as taken although its file cannot be loaded; otherwise a new profile
        // would overwrite the damaged one.
        EXPECT_EQ(login.Validate({LoginMode::kNewProfile, name, "pw", "pw"}).text, kNameTakenText);
        login.Adopt();  // nothing to adopt
        EXPECT_EQ(ShellUser(), "shell");
    }
    EXPECT_EQ(ReadFile(folder / "userdata/carol.dat"), damaged);
    EXPECT_EQ(ReadFile(folder / "userdata/empty.dat"), "");
}

// A wrong password leaves nothing of that profile where the shell could hand it out; a
// success after a refusal adopts only the profile of the success.
TEST_F(ProfileLoginTest, TriedProfileStaysApartUntilAdopted) {
    ProfileLogin login(shell, settings);
    login.Validate({LoginMode::kLogin, "alice", "wrong", ""});
    // Changes nothing after a refusal: the shell keeps its path and finds none of alice's saved
    // passwords.
    login.Adopt();
    EXPECT_EQ(shell.Path(), shell.DefaultProfilePath());
    EXPECT_FALSE(shell.Accounts().SavedPassword("休闲游戏\\连连看\\", "a1"));
    // Cancel gives up the shell's own profile as well, leaving it without a path.
    login.Cancel();
    EXPECT_TRUE(shell.Path().empty());
    EXPECT_EQ(shell.Document().TopLevelCount(), 1u);
}

TEST_F(ProfileLoginTest, FailedWritesOfTheSettingOrTheHashDoNotStopTheLogin) {
    WriteFile(folder / "file", "");
    Settings unwritable(folder / "file/x.ini");  // a settings file under a plain file
    // The profile can be read but not replaced: a folder without write rights, and for root
    // (whom mode bits do not stop) another user's rights while the login runs.
    ::chmod(folder.Path().c_str(), 0755);
    ::chmod((folder / "userdata").c_str(), 0555);
    ::chmod((folder / "userdata/alice.dat").c_str(), 0644);
    // Switches after the mode changes, which need the owner's rights. The settings path needs no
    // such help: a file below a plain file cannot be created even by root.
    const bool switched = ::geteuid() == 0 && ::seteuid(65534) == 0;
    if (::geteuid() == 0) GTEST_SKIP() << "cannot take the rights to write away";
    ProfileLogin login(shell, unwritable);
    const LoginOutcome o = login.Validate({LoginMode::kLogin, "alice", "alice-pw", ""});
    // Root's rights return before the checks, because restoring the mode and removing the
    // temporary folder need them.
    if (switched && ::seteuid(0) != 0) std::abort();
    ::chmod((folder / "userdata").c_str(), 0700);
    EXPECT_EQ(o.kind, Kind::kSucceeded);
    // Both failures are kept, the profile's first and then the setting's, and each text names its
    // file.
    ASSERT_EQ(login.Afterwards().size(), 2u);
    EXPECT_NE(login.Afterwards()[0].find("alice.dat"), std::string::npos) << login.Afterwards()[0];
    EXPECT_NE(login.Afterwards()[1].find("x.ini"), std::string::npos) << login.Afterwards()[1];
    // The profile is in use with the hash in memory; the file keeps the old form for now.
    login.Adopt();
    EXPECT_TRUE(shell.CheckPassword("alice-pw"));
    EXPECT_FALSE(shell.PasswordStoredInClear());
    // Scrambling the same text again gives the same bytes, so this shows the file was not even
    // partly rewritten.
    EXPECT_EQ(ReadFile(folder / "userdata/alice.dat"), Scramble(kAliceXml));
}

TEST_F(ProfileLoginTest, NewProfileThatCannotBeWrittenFailsWithTheError) {
    std::filesystem::remove_all(folder / "userdata");
    // A plain file in the folder's place makes the creation fail for root too, so no switch of
    // user is needed here.
    WriteFile(folder / "userdata", "");  // the folder cannot be made
    ProfileLogin login(shell, settings);
    const LoginOutcome o = login.Validate({LoginMode::kNewProfile, "bob", "pw", "pw"});
    // kFailed stands for an error from the system, while input that breaks a rule gives kRefused.
    EXPECT_EQ(o.kind, Kind::kFailed);
    EXPECT_NE(o.text.find("userdata"), std::string::npos) << o.text;
    EXPECT_FALSE(login.Succeeded());
    // The name is not remembered when its profile could not be saved.
    EXPECT_TRUE(settings.Login().empty());
}

TEST_F(ProfileLoginTest, LastProfileIsOfferedOnlyWhenItsNameIsGoodAndItsFileExists) {
    // A loadable profile one level above userdata. "../evil" would reach it, so only the check of
    // the name can turn that case down; "bob" is a good name and fails for want of a file.
    WriteFile(folder / "evil.dat", Scramble(kAliceXml));  // userdata/../evil.dat
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"", std::nullopt},
        {"alice", "alice"},
        {"bob", std::nullopt},
        {"../evil", std::nullopt},
        {"..", std::nullopt},
    };
    for (const auto& [name, offered] : cases) {
        settings.SetLogin(name);
        EXPECT_EQ(LastProfileToOffer(settings, shell), offered) << name;
    }
}

// With 21 passed in, the button moves down by 29, from 144 to 173, and the height grows from 188
// to 217, so 44 stay below the button's top. A repeated switch returns false and must not add
// another 29; switching back takes the 29 off again.
TEST(LoginModeLayout, TheConfirmButtonMovesOnlyWhenTheModeChanges) {
    LoginModeLayout layout;
    EXPECT_EQ(layout.ClientHeight(), 188);
    EXPECT_TRUE(layout.SwitchTo(LoginMode::kNewProfile, 21));
    EXPECT_EQ(layout.confirmTop, 173);
    EXPECT_EQ(layout.ClientHeight(), 217);
    EXPECT_FALSE(layout.SwitchTo(LoginMode::kNewProfile, 21));
    EXPECT_EQ(layout.confirmTop, 173);
    EXPECT_TRUE(layout.SwitchTo(LoginMode::kLogin, 21));
    EXPECT_FALSE(layout.SwitchTo(LoginMode::kLogin, 21));
    EXPECT_EQ(layout.confirmTop, 144);
    EXPECT_EQ(layout.ClientHeight(), 188);
}

}  // namespace
}  // namespace xyf
