/*
 * Runs LoadProfileAndCatalogue over good, missing, damaged and unreadable files in a temporary
 * folder, then checks the problem texts it returns, the path the profile store is left with and
 * what a registration lookup finds. Locked takes rights away for as long as an instance lives, so
 * each load runs in an inner scope and the checks after it have their rights back. The fixed kNow
 * lets a test work out the name of a file set aside.
 */
#include "shell/controller/StartupLoad.h"

#include "profiles/Scrambler.h"
#include "shell/tabs/RegistrationLookup.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace xyf {
namespace {

using namespace test;

// The folder's caption and the item's caption, each followed by a backslash, make up kLlk. The
// root's caption takes no part in it.
constexpr const char* kGames =
    "<?xml version=\"1.0\"?>\r\n"
    "<games caption=\"全部\"><folder caption=\"休闲游戏\">"
    "<item caption=\"连连看\" url=\"http://demo/llk\"/>"
    "</folder></games>\r\n";

// Holds one saved account whose location equals kLlk and whose user is the one the lookup asks
// for, so the lookup finds it only if this profile was loaded.
constexpr const char* kProfile =
    "<?xml version=\"1.0\"?>\r\n"
    "<folder><folder>"
    "<item location=\"休闲游戏\\连连看\\\" user=\"张三\" pass=\"p1\"/>"
    "</folder><folder><folder/><folder/></folder></folder>\r\n";

constexpr const char* kLlk = "休闲游戏\\连连看\\";
const std::time_t kNow = 1700000000;  // some fixed moment; the name's stamp is local time

// A file this process may not read, or (without a file) a folder it may not rename in: mode bits, and for root (whom they do not
// stop) another user's rights while it lives.
class Locked {
public:
    Locked(const std::string& folder, const std::string& file) : folder_(folder), file_(file) {
        // Renames in the folder stay allowed while only the file is locked.
        ::chmod(folder_.c_str(), file_.empty() ? 0555 : 0777);
        if (!file_.empty()) ::chmod(file_.c_str(), 0);
        // Comes after the mode changes, which the other user could not make. Only the effective id
        // changes, so the destructor can switch back to root.
        if (::geteuid() == 0) switched_ = ::seteuid(65534) == 0;
    }
    ~Locked() {
        // Root's rights must return before the modes are restored. If they do not, the process
        // stops rather than run later tests as the wrong user.
        if (switched_ && ::seteuid(0) != 0) std::abort();
        ::chmod(folder_.c_str(), 0755);
        if (!file_.empty()) ::chmod(file_.c_str(), 0644);
    }
    // False while the process still acts as root, since mode bits would not stop it. Callers then
    // skip the test.
    bool Effective() const { return ::geteuid() != 0; }

private:
    std::string folder_, file_;
    bool switched_ = false;
};

enum class ProfileFile { kGood, kMissing, kDamaged, kUnreadable };
enum class CatalogueFile { kGood, kMissing, kUnreadable };

TEST(StartupLoad, ProfileAndCatalogueLoadEachWhateverTheOtherDoes) {
    struct Case {
        ProfileFile profile;
        CatalogueFile catalogue;
    } cases[] = {
        {ProfileFile::kGood, CatalogueFile::kGood},       {ProfileFile::kMissing, CatalogueFile::kGood},
        {ProfileFile::kDamaged, CatalogueFile::kGood},    {ProfileFile::kUnreadable, CatalogueFile::kGood},
        {ProfileFile::kGood, CatalogueFile::kUnreadable}, {ProfileFile::kDamaged, CatalogueFile::kUnreadable},
        {ProfileFile::kGood, CatalogueFile::kMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "profile " << int(c.profile) << ", catalogue " << int(c.catalogue));
        TempDir folder;
        ::chmod(folder.Path().c_str(), 0755);
        ProfileStore profile(folder.Path());
        Catalogue catalogue(folder.Path());
        const std::string profilePath = profile.DefaultProfilePath();
        profile.SetPath(profilePath);
        // Scrambled like a good profile, but the XML stops inside a tag, so it can be read and
        // still not be parsed.
        const std::string damaged = Scramble("<?xml version=\"1.0\"?>\r\n<folder><folder><item");
        if (c.profile == ProfileFile::kGood || c.profile == ProfileFile::kUnreadable)
            WriteFile(profilePath, Scramble(kProfile));
        if (c.profile == ProfileFile::kDamaged) WriteFile(profilePath, damaged);
        // An unreadable catalogue is written too, because Locked needs an existing file to take
        // the rights from.
        if (c.catalogue != CatalogueFile::kMissing) WriteFile(catalogue.FilePath(), Scramble(kGames));

        std::vector<std::string> problems;
        {
            // Locked acts in its constructor, so the optionals stay empty unless a case needs one.
            // They end with this scope, also when the test is skipped.
            std::optional<Locked> lockedProfile, lockedCatalogue;
            if (c.profile == ProfileFile::kUnreadable) lockedProfile.emplace(folder.Path(), profilePath);
            if (c.catalogue == CatalogueFile::kUnreadable) lockedCatalogue.emplace(folder.Path(), catalogue.FilePath());
            if ((lockedProfile && !lockedProfile->Effective()) || (lockedCatalogue && !lockedCatalogue->Effective()))
                GTEST_SKIP() << "cannot take the rights to read away";
            problems = LoadProfileAndCatalogue(profile, catalogue, kNow);
        }

        // Filled in the order the load reports: the profile's problem first, then the catalogue's.
        // A missing file adds nothing, so that case expects an empty list.
        std::vector<std::string> expected;
        if (c.profile == ProfileFile::kDamaged) {
            // The stamp is worked out here in local time, as a fixed text would hold in one time
            // zone only.
            const std::string aside = profilePath + ".damaged-" + [] {
                std::tm local{};
                localtime_r(&kNow, &local);
                char stamp[32];
                std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
                return std::string(stamp);
            }();
            expected.push_back(std::string(kDamagedProfileText) + "\n" + std::filesystem::path(aside).filename().string());
            // Kept byte for byte; the program goes on with a fresh profile that saves anew.
            EXPECT_EQ(ReadFile(aside), damaged);
            // The damaged file has left its old name but the store keeps the path, so the save
            // below creates a new file there.
            EXPECT_FALSE(std::filesystem::exists(profilePath));
            EXPECT_EQ(profile.Path(), profilePath);
            profile.EnsureSkeleton();
            profile.SaveProfile();
            EXPECT_EQ(ReadFile(aside), damaged);
            EXPECT_TRUE(std::filesystem::exists(profilePath));
        }
        if (c.profile == ProfileFile::kUnreadable) {
            expected.push_back("Cannot open file \"" + profilePath + "\". Permission denied");
            EXPECT_EQ(profile.Path(), "") << "a later save would overwrite the file it could not read";
        }
        if (c.catalogue == CatalogueFile::kUnreadable)
            expected.push_back("Cannot open file \"" + catalogue.FilePath() + "\". Permission denied");
        EXPECT_EQ(problems, expected);

        const RegistrationLookup found = LookUpRegistration(profile, catalogue, kLlk, "张三");
        EXPECT_EQ(found.gameUrl.has_value(), c.catalogue == CatalogueFile::kGood);
        EXPECT_EQ(!found.saved.empty(), c.profile == ProfileFile::kGood);
    }
}

TEST(StartupLoad, DamagedProfileThatCannotBeMovedIsLeftAloneAndNeverSaved) {
    TempDir folder;
    ::chmod(folder.Path().c_str(), 0755);
    ProfileStore profile(folder.Path());
    Catalogue catalogue(folder.Path());
    profile.SetPath(profile.DefaultProfilePath());
    WriteFile(profile.Path(), "not a profile");
    std::vector<std::string> problems;
    {
        // With no file given the folder becomes 0555: its files can be read but not renamed. The
        // lock ends before the save below, so it is the emptied path, not missing rights, that
        // keeps the file as it was.
        Locked locked(folder.Path(), "");
        if (!locked.Effective()) GTEST_SKIP() << "cannot take the rights to rename away";
        problems = LoadProfileAndCatalogue(profile, catalogue, kNow);
    }
    ASSERT_EQ(problems.size(), 1u);
    // Finding the text at position 0 makes this a prefix check, which leaves the path and the
    // system's reason open.
    EXPECT_EQ(problems[0].rfind(std::string(kDamagedProfileKeptText) + "\nCannot rename file", 0), 0u) << problems[0];
    EXPECT_EQ(profile.Path(), "");
    profile.EnsureSkeleton();
    profile.SaveProfile();
    EXPECT_EQ(ReadFile(profile.DefaultProfilePath()), "not a profile");
}

TEST(StartupLoad, DamagedNameSkipsNamesTaken) {
    TempDir folder;
    const std::string path = folder / "defaultuser.dat";
    const std::string first = DamagedProfileName(path, kNow);
    EXPECT_EQ(first.rfind(path + ".damaged-", 0), 0u);
    EXPECT_EQ(first.size(), path.size() + std::string(".damaged-YYYYMMDD-HHMMSS").size());
    WriteFile(first, "1");
    // The function only picks a free name and creates nothing, so each name must be written before
    // it counts as taken. The plain name comes first, then "-2", then "-3".
    EXPECT_EQ(DamagedProfileName(path, kNow), first + "-2");
    WriteFile(first + "-2", "2");
    EXPECT_EQ(DamagedProfileName(path, kNow), first + "-3");
    // Moving one more aside does not touch those already kept.
    WriteFile(path, "3");
    EXPECT_EQ(MoveDamagedProfileAside(path, kNow), first + "-3");
    EXPECT_EQ(ReadFile(first), "1");
    EXPECT_EQ(ReadFile(first + "-3"), "3");
}

}  // namespace
}  // namespace xyf
