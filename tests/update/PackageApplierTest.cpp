/*
 * Applies update packages to a made-up program folder and checks what has changed on disk.
 * FillProgramFolder lays out the old installation, GoodEntries and MakeTar build a valid package,
 * and a TestSigner signs it. The tests for refusals compare a Snapshot from before with one from
 * after, so a stray file or folder counts as a failure too. Others stop an apply partway or leave
 * a staging folder behind and let FinishInterruptedApply deal with it, or put a package on disk
 * for ApplyPendingPackage to find.
 */
#include "update/PackageApplier.h"

#include "PackageFixture.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace xyf {
namespace {

namespace fs = std::filesystem;
using test::MakeTar;
using test::Manifest;
using test::ReadFile;
using test::TarEntry;
using test::TempDir;
using test::WriteFile;

// The last value is the installed version. The good package carries 4 and is newer, while packages
// with 3 or 2 have to be refused.
const PackageRules kRules{"xingyoufang", "xingyoufang.ini", 3};

// A program folder with its executable, a skin file and the user's own files.
void FillProgramFolder(const TempDir& dir) {
    // Files that a good package replaces hold "old ..." here, so a later read tells which version
    // is in place. The other files have to come through unchanged.
    WriteFile(dir / "xingyoufang", "old program");
    fs::create_directories(dir / "skin/default");
    WriteFile(dir / "skin/default/default.ini", "old skin");
    fs::create_directories(dir / "userdata");
    WriteFile(dir / "userdata/1.dat", "profile");
    WriteFile(dir / "defaultuser.dat", "default profile");
    WriteFile(dir / "xingyoufang.ini", "[General]\n");
    WriteFile(dir / "games.xml", "catalogue");
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
    // Folders are entered as well, so an empty one left behind makes two snapshots differ. The map
    // sorts by relative path, which makes the comparison independent of the order of iteration.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
        const std::string rel = fs::relative(e.path(), dir.Path()).string();
        files[rel] = e.is_regular_file() ? ReadFile(e.path().string()) : (e.is_directory() ? "<dir>" : "<other>");
    }
    return files;
}

// Other tests count on this order: one erases the first entry to lose the manifest, another
// inserts at index 2. The executable is written with a leading "./" and placed early on purpose,
// since both have to be put right by the code under test.
std::vector<TarEntry> GoodEntries(long version = 4) {
    return {Manifest(version),
            {"./xingyoufang", "new program", AE_IFREG, "", 0755},
            {"skin/", "", AE_IFDIR},
            {"skin/default/default.ini", "new skin"},
            {"skin/default/extra.bmp", "new bitmap"}};
}

TEST(PackageApplierTest, GoodPackageReplacesProgramFilesExecutableLastAndKeepsUserData) {
    TempDir dir;
    FillProgramFolder(dir);
    test::TestSigner signer;
    const std::string package = MakeTar(GoodEntries());

    const PackageContents contents = InspectPackage(package, kRules);
    ASSERT_TRUE(contents.ok) << contents.problem;
    EXPECT_EQ(contents.version, 4);
    // This is the order of the moves. The executable comes last although it stands early in the
    // archive, its "./" is gone, and the manifest and the folder entry are not listed.
    EXPECT_EQ(contents.files, (std::vector<std::string>{"skin/default/default.ini", "skin/default/extra.bmp", "xingyoufang"}));

    std::string problem;
    ASSERT_EQ(ApplyPackage(dir.Path(), package, signer.Sign(package), signer.PublicKey(), kRules, &problem),
              ApplyOutcome::Applied)
        << problem;
    EXPECT_EQ(ReadFile(dir / "xingyoufang"), "new program");
    // The entry has mode 0755. If that were lost in unpacking, the new program could not be
    // started.
    EXPECT_TRUE((fs::status(dir / "xingyoufang").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(ReadFile(dir / "skin/default/default.ini"), "new skin");
    EXPECT_EQ(ReadFile(dir / "skin/default/extra.bmp"), "new bitmap");
    EXPECT_EQ(ReadFile(dir / "userdata/1.dat"), "profile");
    EXPECT_EQ(ReadFile(dir / "games.xml"), "catalogue");
    // Manifest and staging serve only the apply itself, so neither may stay in the program folder.
    EXPECT_FALSE(fs::exists(dir / kPackageManifest));
    EXPECT_FALSE(fs::exists(dir / kStagingFolder));
}

// Any unsafe entry refuses the whole package: the program folder stays exactly as it was.
TEST(PackageApplierTest, UnsafeEntriesRefuseTheWholePackage) {
    struct Case {
        const char* what;
        TarEntry entry;
    };
    // Each of these joins a package that is good otherwise, so the refusal can only come from the
    // one added entry. The hard link is a regular file with a link target, which MakeTar writes as
    // a link, and the last case repeats a path that GoodEntries already has.
    const Case cases[] = {
        {"absolute path", {"/tmp/evil", "x"}},
        {"dot-dot step", {"skin/../../evil", "x"}},
        {"dot-dot at the top", {"../evil", "x"}},
        {"symbolic link", {"skin/link", "", AE_IFLNK, "/etc/passwd"}},
        {"hard link", {"skin/hard", "", AE_IFREG, "xingyoufang"}},
        {"character device", {"dev", "", AE_IFCHR}},
        {"fifo", {"pipe", "", AE_IFIFO}},
        {"user data folder", {"userdata/1.dat", "stolen"}},
        {"user data folder itself", {"userdata/", "", AE_IFDIR}},
        {"a .dat file", {"defaultuser.dat", "x"}},
        {"a .dat file below", {"skin/a.dat", "x"}},
        {"the settings file", {"xingyoufang.ini", "x"}},
        {"the catalogue", {"games.xml", "x"}},
        {"an update file", {"update.exe", "x"}},
        {"update.ini below", {"skin/update.ini", "x"}},
        {"the staging folder", {".xyf-update-staging/.xyf-complete", "x"}},
        {"empty step", {"skin//x", "x"}},
        {"newline in a name", {"a\nb", "x"}},
        {"a file twice", {"skin/default/default.ini", "again"}},
    };
    test::TestSigner signer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        FillProgramFolder(dir);
        const auto before = Snapshot(dir);
        std::vector<TarEntry> entries = GoodEntries();
        // Index 2 lies behind the manifest and the executable and in front of the skin folder, so
        // there are good entries on both sides of the bad one.
        entries.insert(entries.begin() + 2, c.entry);  // before the executable and the skin files
        const std::string package = MakeTar(entries);
        // Inspection alone has to find the problem, and ApplyPackage has to refuse although the
        // signature is right: a good signature does not excuse a bad entry.
        EXPECT_FALSE(InspectPackage(package, kRules).ok);
        EXPECT_EQ(ApplyPackage(dir.Path(), package, signer.Sign(package), signer.PublicKey(), kRules),
                  ApplyOutcome::Refused);
        EXPECT_EQ(Snapshot(dir), before);
    }
}

TEST(PackageApplierTest, VersionSignatureAndManifestProblemsChangeNothing) {
    // The second signer makes proper signatures too, but ApplyPackage is given only the first
    // one's public key.
    test::TestSigner signer, other;
    struct Case {
        const char* what;
        std::string package;
        bool otherSigner;
        bool tamper;
    };
    const std::string good = MakeTar(GoodEntries());
    std::vector<TarEntry> noManifest = GoodEntries();
    noManifest.erase(noManifest.begin());
    // The packages with an old version, without a manifest or without an archive format are signed
    // correctly, so their refusal has to come from the content and not from the signature.
    const Case cases[] = {
        {"same version", MakeTar(GoodEntries(3)), false, false},
        {"older version", MakeTar(GoodEntries(2)), false, false},
        {"no manifest", MakeTar(noManifest), false, false},
        {"signed by another key", good, true, false},
        {"bytes changed after signing", good, false, true},
        {"not an archive", "just some bytes", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        FillProgramFolder(dir);
        const auto before = Snapshot(dir);
        const std::string signature = (c.otherSigner ? other : signer).Sign(c.package);
        // The signature above covers c.package, and the bit is flipped only in this copy. An
        // exclusive or with 0x20 changes the byte whatever its value, so the bytes and the
        // signature are sure to differ.
        std::string applied = c.package;
        if (c.tamper) applied[applied.size() / 3] ^= 0x20;
        EXPECT_EQ(ApplyPackage(dir.Path(), applied, signature, signer.PublicKey(), kRules), ApplyOutcome::Refused);
        EXPECT_EQ(Snapshot(dir), before);
    }
}

// A crash after k of the n moves: the next start finishes the apply from the marker.
TEST(PackageApplierTest, ApplyInterruptedAfterSomeMovesIsFinishedAtTheNextStart) {
    test::TestSigner signer;
    const std::string package = MakeTar(GoodEntries());
    // The package has three files to move, so k = 0, 1 and 2 stop before the first, the second and
    // the last of them, which is the executable.
    for (int k = 0; k <= 2; ++k) {
        SCOPED_TRACE(k);
        TempDir dir;
        FillProgramFolder(dir);
        // The last argument ends the apply after k moves, and the staging folder stays as a crash
        // would leave it.
        EXPECT_EQ(ApplyPackage(dir.Path(), package, signer.Sign(package), signer.PublicKey(), kRules, nullptr, k),
                  ApplyOutcome::Interrupted);
        // The executable moves last: it is still the old one.
        EXPECT_EQ(ReadFile(dir / "xingyoufang"), "old program");
        // This file is the first to move: it is still old at k = 0 and new from k = 1 on.
        EXPECT_EQ(ReadFile(dir / "skin/default/default.ini"), k >= 1 ? "new skin" : "old skin");

        // Gets only the folder, without package, signature or key, so whatever it needs to finish
        // has to be in the staging folder.
        EXPECT_EQ(FinishInterruptedApply(dir.Path()), StagingOutcome::Finished);
        EXPECT_EQ(ReadFile(dir / "xingyoufang"), "new program");
        EXPECT_EQ(ReadFile(dir / "skin/default/default.ini"), "new skin");
        EXPECT_EQ(ReadFile(dir / "skin/default/extra.bmp"), "new bitmap");
        EXPECT_EQ(ReadFile(dir / "userdata/1.dat"), "profile");
        EXPECT_FALSE(fs::exists(dir / kStagingFolder));
        // Finishing has removed the staging folder, so a second call finds nothing to do and says
        // so.
        EXPECT_EQ(FinishInterruptedApply(dir.Path()), StagingOutcome::NoStaging);
    }
}

// A staging folder without its marker was cut short while unpacking: it is thrown away.
TEST(PackageApplierTest, StagingWithoutMarkerIsRemovedAndNothingMoves) {
    TempDir dir;
    FillProgramFolder(dir);
    // Apart from the marker this looks like a real staging folder with files in their places, so
    // their presence alone must not count as a complete unpacking.
    fs::create_directories(dir / ".xyf-update-staging/skin/default");
    WriteFile(dir / ".xyf-update-staging/xingyoufang", "half a program");
    WriteFile(dir / ".xyf-update-staging/skin/default/default.ini", "half a skin");
    EXPECT_EQ(FinishInterruptedApply(dir.Path()), StagingOutcome::Removed);
    EXPECT_FALSE(fs::exists(dir / kStagingFolder));
    EXPECT_EQ(ReadFile(dir / "xingyoufang"), "old program");
    EXPECT_EQ(ReadFile(dir / "skin/default/default.ini"), "old skin");
}

// The pending package is read once; a copy swapped in on disk after the download's check is
// checked again at exit, refused, and deleted with its signature.
TEST(PackageApplierTest, PendingPackageIsCheckedAgainAndDeletedEitherWay) {
    test::TestSigner signer;
    const std::string package = MakeTar(GoodEntries());
    for (bool tampered : {true, false}) {
        SCOPED_TRACE(tampered);
        TempDir dir;
        FillProgramFolder(dir);
        std::string onDisk = package;
        // Flips one bit in the middle and keeps the length. The signature written below is made
        // from the untouched package, so it no longer fits.
        if (tampered) onDisk[onDisk.size() / 2] ^= 1;
        // ApplyPendingPackage is told only the folder, so these two names are fixed: update.exe,
        // and the same name with .minisig for the signature.
        WriteFile(dir / "update.exe", onDisk);
        WriteFile(dir / "update.exe.minisig", signer.Sign(package));
        EXPECT_EQ(ApplyPendingPackage(dir.Path(), signer.PublicKey(), kRules),
                  tampered ? ApplyOutcome::Refused : ApplyOutcome::Applied);
        EXPECT_EQ(ReadFile(dir / "xingyoufang"), tampered ? "old program" : "new program");
        // This holds after a refusal as well; a bad package left here would be found again by the
        // next call.
        EXPECT_FALSE(fs::exists(dir / "update.exe"));
        EXPECT_FALSE(fs::exists(dir / "update.exe.minisig"));
    }
}

TEST(PackageApplierTest, RulesComeFromTheExecutablePath) {
    // Only the last part of the path counts: /opt/x/game.bin gives the executable "game.bin", and
    // replacing its extension gives the settings file "game.ini". The number is passed on as the
    // installed version.
    const PackageRules rules = RulesForProgram("/opt/x/game.bin", 7);
    EXPECT_EQ(rules.executableName, "game.bin");
    EXPECT_EQ(rules.settingsName, "game.ini");
    EXPECT_EQ(rules.ownVersion, 7);
}

}  // namespace
}  // namespace xyf
