/*
 * Tests how an update descriptor is turned into a decision, with no network and no windows. A case
 * writes its text to a temporary update.ini through Evaluate, together with the catalogue version
 * we hold, our own program number and the state of the check, and compares the whole
 * UpdateDecision that comes back. Expected values are written in a fixed order: catalogue address,
 * no-new-version flag, installer address, next state and, for an installed program, a fifth flag
 * for the package manager's notice. The next state stays Manual or StartUp only when an installer
 * is offered; in the other cases it falls back to Idle.
 */
#include "update/UpdateCheck.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

using test::TempDir;
using test::WriteFile;
using S = UpdateState;

constexpr const char* kSetup = "http://site/setup.bin";
constexpr const char* kGames = "http://site/games.xml";

// Each call gets a folder of its own, so a descriptor left by an earlier case can't influence the
// next one.
UpdateDecision Evaluate(const std::string& ini, const std::string& catalogueVersion, long own,
                        UpdateState state) {
    TempDir dir;
    WriteFile(dir / "update.ini", ini);
    return EvaluateUpdateInfo(dir / "update.ini", catalogueVersion, own, state);
}

// Builds only the program section, so the result can be joined to a Game section to test both
// parts in one descriptor.
std::string Main(const std::string& version) {
    return "[Main]\nVersion=" + version + "\nDownload=" + kSetup + "\n";
}

TEST(UpdateCheckTest, ProgramVersionDecidesBetweenSilenceNoticeAndOffer) {
    struct Case {
        const char* what;
        std::string version;
        long own;
        S state;
        UpdateDecision expected;
    };
    // A version must be a whole positive number above ours to be offered. "$10" has to be accepted
    // as a number, while "4a" is rejected as a whole instead of being read as 4. "0" and "-1" are
    // refused even though both are above the own number -5.
    const Case cases[] = {
        {"start-up, same version: silent", "3", 3, S::StartUp, {std::nullopt, false, std::nullopt, S::Idle}},
        {"manual, same version: notice", "3", 3, S::Manual, {std::nullopt, true, std::nullopt, S::Idle}},
        {"manual, older on site", "2", 3, S::Manual, {std::nullopt, true, std::nullopt, S::Idle}},
        {"manual, newer", "4", 3, S::Manual, {std::nullopt, false, kSetup, S::Manual}},
        {"start-up, newer", "4", 3, S::StartUp, {std::nullopt, false, kSetup, S::StartUp}},
        {"idle, newer: nobody waits", "4", 3, S::Idle, {std::nullopt, false, std::nullopt, S::Idle}},
        {"first release counts anything newer", "1", 0, S::StartUp, {std::nullopt, false, kSetup, S::StartUp}},
        {"hex version", "$10", 3, S::Manual, {std::nullopt, false, kSetup, S::Manual}},
        {"zero", "0", -5, S::Manual, {std::nullopt, true, std::nullopt, S::Idle}},
        {"negative", "-1", -5, S::Manual, {std::nullopt, true, std::nullopt, S::Idle}},
        {"not a number", "4a", 0, S::Manual, {std::nullopt, true, std::nullopt, S::Idle}},
        {"empty", "", 0, S::StartUp, {std::nullopt, false, std::nullopt, S::Idle}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Evaluate(Main(c.version), "", c.own, c.state), c.expected) << c.what;

    EXPECT_EQ(Evaluate("[Game]\nVersion=\n", "", 0, S::Manual),
              (UpdateDecision{std::nullopt, true, std::nullopt, S::Idle}))
        << "no Main section";
}

TEST(UpdateCheckTest, CatalogueIsRefreshedOnlyWhenTheSiteNamesAnotherVersion) {
    // Catalogue versions are compared as text for difference, not for order: "v1" and "V1" differ,
    // so the catalogue is fetched. An empty site version asks for nothing, while an empty version
    // on our side accepts whatever the site names.
    struct Case { std::string siteVersion; std::string ours; bool refresh; };
    for (const Case& c : {Case{"20260101", "20260101", false}, Case{"20260102", "20260101", true},
                          Case{"5", "", true}, Case{"", "5", false}, Case{"", "", false},
                          Case{"v1", "V1", true}}) {
        const std::string ini = "[Game]\nVersion=" + c.siteVersion + "\nDownload=" + kGames + "\n";
        UpdateDecision d = Evaluate(ini, c.ours, 0, S::StartUp);
        EXPECT_EQ(d.refreshCatalogueFrom, c.refresh ? std::optional<std::string>(kGames) : std::nullopt)
            << c.siteVersion << " vs " << c.ours;
        // These descriptors have no Main section, so no program offer can keep the check alive.
        EXPECT_EQ(d.nextState, S::Idle);
    }
}

TEST(UpdateCheckTest, CatalogueRefreshAndProgramOfferAreIndependent) {
    // The Game section is in lower case here and Main is not, so section and key names must match
    // in either case.
    const std::string ini = std::string("[game]\nversion=7\ndownload=") + kGames + "\n" + Main("9");
    EXPECT_EQ(Evaluate(ini, "6", 1, S::Manual), (UpdateDecision{kGames, false, kSetup, S::Manual}));
    // An idle state still refreshes the catalogue; only the program offer is dropped.
    EXPECT_EQ(Evaluate(ini, "6", 1, S::Idle), (UpdateDecision{kGames, false, std::nullopt, S::Idle}));
}

TEST(UpdateCheckTest, InstalledProgramIsNeverOfferedAnInstaller) {
    // The site names program version 9: own number 1 makes it newer, own number 9 does not.
    const std::string ini = std::string("[Game]\nVersion=7\nDownload=") + kGames + "\n" + Main("9");
    struct Case {
        const char* what;
        long own;
        S state;
        UpdateDecision expected;
    };
    const Case cases[] = {
        // Asked for: says the package manager brings the new version; the catalogue still refreshes.
        {"manual, newer", 1, S::Manual, {kGames, false, std::nullopt, S::Idle, true}},
        {"start-up, newer: silent", 1, S::StartUp, {kGames, false, std::nullopt, S::Idle, false}},
        {"manual, none newer: the usual notice", 9, S::Manual, {kGames, true, std::nullopt, S::Idle, false}},
        {"start-up, none newer", 9, S::StartUp, {kGames, false, std::nullopt, S::Idle, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutInstaller(Evaluate(ini, "6", c.own, c.state)), c.expected) << c.what;
}

TEST(UpdateCheckTest, MissingDescriptorMeansNoNewVersion) {
    TempDir dir;
    // The file is never written, so reading it fails, and a manual check must still answer with
    // the usual notice.
    EXPECT_EQ(EvaluateUpdateInfo(dir / "update.ini", "5", OwnVersionNumber(), S::Manual),
              (UpdateDecision{std::nullopt, true, std::nullopt, S::Idle}));
}

TEST(UpdateCheckTest, OwnVersionIsTheMinorNumberOfThisBuild) {
    EXPECT_EQ(Evaluate(Main(std::to_string(OwnVersionNumber())), "", OwnVersionNumber(), S::Manual).sayNoNewVersion,
              true);
    // One above our own number is the smallest step that must bring an offer, which pins the
    // comparison to strictly greater.
    EXPECT_EQ(Evaluate(Main(std::to_string(OwnVersionNumber() + 1)), "", OwnVersionNumber(), S::Manual)
                  .offerInstallerFrom,
              std::optional<std::string>(kSetup));
    EXPECT_EQ(StateForCheck(true), S::Manual);
    EXPECT_EQ(StateForCheck(false), S::StartUp);
    EXPECT_EQ(UpdateInfoAddress("http://127.0.0.1:18080/"), "http://127.0.0.1:18080/update.ini");
}

}  // namespace
}  // namespace xyf
