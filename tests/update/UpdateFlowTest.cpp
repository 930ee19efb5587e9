/*
 * Runs the update flow from end to end against a local test server, with a scripted view in place
 * of the windows. Fixture lays out a program folder, a signing key, the server and the flow; a
 * test first puts files on the server and queues its answers, then starts a check and waits with
 * RunUntil or RunFor. What happened is read from three places: the calls recorded by FakeView, the
 * requests the server saw and the files left on disk. The view and the flow point at each other,
 * so the fixture links them before a check starts.
 */
#include "update/UpdateFlow.h"
#include "update/DownloadBar.h"

#include "LoopbackServer.h"
#include "PackageFixture.h"
#include "TestUtil.h"
#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace xyf {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunFor;
using test::RunUntil;
using test::TempDir;
using test::TestServer;
using test::WriteFile;

// The windows as the flow sees them: answers are scripted, calls are recorded.
class FakeView : public UpdateView {
public:
    // Set by Fixture after the flow exists, because the flow takes the view in its constructor and
    // the view needs the flow to report a closed window.
    UpdateFlow* flow = nullptr;
    std::vector<std::string> messages, questions;
    std::vector<bool> answers;  // consumed in order; No when they run out
    std::function<void()> onAsk;  // runs inside the question, as a nested main loop would
    std::string catalogueVersion;
    int catalogueStored = 0, opened = 0, raised = 0, hidden = 0, closed = 0, closeRequests = 0, progress = 0;
    std::uint64_t lastTotal = 0, lastRead = 0;

    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    // The question is recorded before the hook runs and the answer is taken after it, so a test
    // can inspect the flow while the question is still open.
    bool Ask(const std::string& text) override {
        questions.push_back(text);
        if (onAsk) onAsk();
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::string CatalogueVersion() override { return catalogueVersion; }
    void CatalogueStored() override { ++catalogueStored; }
    void OpenDownloadWindow() override { ++opened; }
    void ShowDownloadProgress(std::uint64_t total, std::uint64_t read) override {
        ++progress;
        lastTotal = total;
        lastRead = read;
    }
    void RaiseDownloadWindow() override { ++raised; }
    void HideDownloadWindow() override { ++hidden; }
    // Reports the destruction back at once, inside the flow's own call, so the flow has to cope
    // with being re-entered here.
    void CloseDownloadWindow() override {
        ++closed;
        flow->DownloadWindowDestroyed();
    }
    void RequestClose() override { ++closeRequests; }
};

// The 3 equals the own version given to the flow below: a package of version 3 is refused and one
// of version 4 is accepted.
const PackageRules kRules{"xingyoufang", "xingyoufang.ini", 3};

struct Fixture {
    TempDir dir;
    TestServer server;
    test::TestSigner signer;
    FakeView view;
    // Declared after the folder, the server and the view, so it is destroyed before them and never
    // outlives what it works with.
    std::unique_ptr<UpdateFlow> flow;
    std::vector<UpdateState> states;

    // installed: the program folder is the installation's, the user's files go to data/ and cache/.
    explicit Fixture(bool installed = false) {
        // Stands for the running program, so a test can tell by its content whether a package has
        // been applied.
        WriteFile(dir / "xingyoufang", "old program");
        // With both folder settings left empty, update.ini, games.xml and the package files are
        // expected in the program folder itself.
        UpdateFlow::Config config{dir.Path(), server.Url("/"), 3, signer.PublicKey(), kRules, {}, {}, false};
        if (installed) {
            fs::create_directories(dir / "data");
            fs::create_directories(dir / "cache");
            config.dataFolder = dir / "data/";
            config.downloadFolder = dir / "cache/";
            config.systemUpdates = true;
        }
        flow = std::make_unique<UpdateFlow>(view, config);
        view.flow = flow.get();
        flow->onStateChanged = [this](UpdateState s) { states.push_back(s); };
    }
    void UpdateIni(const std::string& text) { server.Put("/update.ini", text); }
    // A signed package of version `version` at /pkg.tar.
    std::string ServePackage(long version, std::size_t padding = 0) {
        // The padding alone sets the size of the package. The tests use 10 or 12 MiB of it to get
        // a download that reports progress and can be interrupted.
        const std::string package = test::MakeTar({test::Manifest(version),
                                                   {"xingyoufang", "new program", AE_IFREG, "", 0755},
                                                   {"skin/pad.bin", std::string(padding, 'p')}});
        server.Put("/pkg.tar", package);
        // The signature covers exactly the bytes served above. The package is returned so that a
        // test can alter it and serve it again under the old signature.
        server.Put("/pkg.tar.minisig", signer.Sign(package));
        return package;
    }
    std::string Offer(long version) { return "[Main]\nVersion=" + std::to_string(version) + "\nDownload=" + server.Url("/pkg.tar") + "\n"; }
    bool Requested(const std::string& path) const {
        for (const std::string& r : server.Requests())
            if (r == path) return true;
        return false;
    }
    // Idle means that the program check and its download are over. A catalogue download may still
    // be running, so tests that need it wait for it separately.
    bool Settled() { return RunUntil([&] { return flow->IsIdle(); }); }
    // A 12 MiB package offered, taken on demand, and its download under way.
    bool StartLargeDownload() {
        ServePackage(4, 12 * 1024 * 1024);
        UpdateIni(Offer(4));
        // Answers the new-version question only; a later question gets No unless the test queues
        // more answers.
        view.answers = {true};
        flow->CheckOnDemand();
        // Returns at the first progress report, when most of the 12 MiB should still be
        // outstanding and the test can act in the middle of the transfer.
        return RunUntil([&] { return view.progress > 0; });
    }
};

TEST(UpdateFlowTest, NoNewerVersionIsSaidOnlyOnDemand) {
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual);
        Fixture f;
        f.UpdateIni(f.Offer(3));
        f.flow->StartUpdateCheck(manual);
        // The check must be under way when the call returns, otherwise the wait below would
        // succeed without testing anything.
        EXPECT_FALSE(f.flow->IsIdle());
        ASSERT_TRUE(f.Settled());
        EXPECT_EQ(f.view.messages, manual ? std::vector<std::string>{kNoNewVersionText} : std::vector<std::string>{});
        // Exactly two changes are allowed: into the kind of check that was asked for, and back to
        // idle.
        EXPECT_EQ(f.states, (std::vector<UpdateState>{manual ? UpdateState::Manual : UpdateState::StartUp, UpdateState::Idle}));
        EXPECT_EQ(f.view.opened, 0);
        EXPECT_TRUE(fs::exists(f.dir / "update.ini"));
    }
}

// The start-up check runs only with CheckUpdate on; a failed update.ini says nothing and gives
// the menus back.
TEST(UpdateFlowTest, StartUpSettingAndFailedCheck) {
    Fixture f;
    f.flow->CheckAtStartUp(false);
    // Gives a wrongly started request time to reach the server before its absence is checked.
    RunFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(f.server.Requests().empty());
    EXPECT_TRUE(f.states.empty());

    f.flow->CheckAtStartUp(true);  // no update.ini on the site: 404
    EXPECT_EQ(f.flow->State(), UpdateState::StartUp);
    ASSERT_TRUE(f.Settled());
    EXPECT_TRUE(f.Requested("/update.ini"));
    EXPECT_TRUE(f.view.messages.empty());
}

// Site version 8 against our 7 starts a download; 7 or an empty version does not. The old file
// must survive a failed download and a document that does not parse, so a new catalogue replaces
// it only after it has been checked.
TEST(UpdateFlowTest, CatalogueIsRefreshedOnlyForAnotherVersionAndOnlyWhenItParses) {
    const std::string fresh = "<?xml version=\"1.0\"?><games version=\"8\"><game caption=\"新游戏\"/></games>";
    struct Case {
        const char* what;
        std::string siteVersion;
        std::string served;  // empty: 404
        bool stored;
    };
    const Case cases[] = {
        {"another version", "8", fresh, true},
        {"same version", "7", fresh, false},
        {"empty version", "", fresh, false},
        {"does not parse", "8", "<games version=\"8\"><game", false},
        {"no root element", "8", "<?xml version=\"1.0\"?>", false},
        {"download fails", "8", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.view.catalogueVersion = "7";
        WriteFile(f.dir / "games.xml", "old catalogue");
        if (!c.served.empty()) f.server.Put("/games.xml", c.served);
        f.UpdateIni("[Game]\nVersion=" + c.siteVersion + "\nDownload=" + f.server.Url("/games.xml") + "\n");
        f.flow->StartUpdateCheck(false);
        ASSERT_TRUE(f.Settled());
        // Repeats the rule under test: the site must name a version, and it must differ from our
        // "7".
        const bool asked = !c.siteVersion.empty() && c.siteVersion != "7";
        if (asked) {
            // The flow can be idle before the catalogue has even been requested, so the request is
            // awaited first.
            ASSERT_TRUE(RunUntil([&] { return f.Requested("/games.xml"); }));
        }
        // Lets the answer arrive and be stored, and in the cases that expect no request gives an
        // unwanted one time to show up.
        RunFor(std::chrono::milliseconds(150));
        EXPECT_EQ(f.Requested("/games.xml"), asked);
        EXPECT_EQ(f.view.catalogueStored, c.stored ? 1 : 0);
        const std::string onDisk = ReadFile(f.dir / "games.xml");
        if (c.stored) {
            // Scrambling the stored bytes a second time gives back the plain text, so the same
            // function serves for reading.
            const std::string plain = Scramble(onDisk);
            EXPECT_NE(plain.find("新游戏"), std::string::npos);
            EXPECT_EQ(onDisk.find("新游戏"), std::string::npos);  // stored scrambled
        } else {
            EXPECT_EQ(onDisk, "old catalogue");
        }
        EXPECT_TRUE(f.view.messages.empty());
    }
}

// Installed: the package manager updates the program. A newer version is named on demand and
// nothing is downloaded; at start-up nothing is said; the catalogue still lands in the data folder.
TEST(UpdateFlowTest, InstalledProgramRefreshesTheCatalogueButNeverDownloadsAPackage) {
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual);
        Fixture f(true);
        f.ServePackage(4);
        f.server.Put("/games.xml", "<?xml version=\"1.0\"?><games version=\"8\"><game caption=\"新游戏\"/></games>");
        f.UpdateIni(f.Offer(4) + "[Game]\nVersion=8\nDownload=" + f.server.Url("/games.xml") + "\n");
        // No question is expected. Yes is queued all the same, so that a wrongly asked question
        // would lead on to a download and fail the checks below.
        f.view.answers = {true, true};
        f.flow->StartUpdateCheck(manual);
        ASSERT_TRUE(f.Settled());
        // Being idle says nothing about the catalogue, which is stored on its own schedule.
        ASSERT_TRUE(RunUntil([&] { return f.view.catalogueStored == 1; }));
        EXPECT_EQ(f.view.messages, manual ? std::vector<std::string>{kUpdateBySystemText} : std::vector<std::string>{});
        EXPECT_TRUE(f.view.questions.empty());
        EXPECT_EQ(f.view.opened, 0);
        EXPECT_FALSE(f.Requested("/pkg.tar"));
        EXPECT_FALSE(f.Requested("/pkg.tar.minisig"));
        EXPECT_FALSE(f.flow->HasPendingPackage());
        EXPECT_NE(Scramble(ReadFile(f.dir / "data/games.xml")).find("新游戏"), std::string::npos);
        EXPECT_TRUE(fs::exists(f.dir / "cache/update.ini"));
        // The program folder of an installation must stay untouched: the descriptor goes to cache/
        // and the catalogue to data/.
        for (const char* name : {"games.xml", "update.ini", "update.ex_", "update.exe"})
            EXPECT_FALSE(fs::exists(f.dir / name)) << name << " in the program folder";
    }
}

// Yes, download with progress, "下载完成！" and Yes: the close request; the package waits for
// the shell's end and is applied then.
TEST(UpdateFlowTest, OfferAcceptedDownloadsChecksAndAppliesAtTheEnd) {
    Fixture f;
    f.ServePackage(4, 10 * 1024 * 1024);
    f.UpdateIni(f.Offer(4));
    // The first Yes takes the download, the second agrees to close the program once it is done.
    f.view.answers = {true, true};
    f.flow->CheckOnDemand();
    ASSERT_TRUE(f.Settled());
    EXPECT_EQ(f.view.questions, (std::vector<std::string>{kNewVersionQuestion, kDownloadDoneQuestion}));
    EXPECT_TRUE(f.view.messages.empty());
    EXPECT_EQ(f.view.opened, 1);
    EXPECT_GT(f.view.progress, 0);
    // The last report must show the full size, so the bar ends filled and not at the last partial
    // step.
    EXPECT_EQ(f.view.lastRead, f.view.lastTotal);
    // The archive also holds a manifest, the program and tar headers, so its total is larger than
    // the padding alone.
    EXPECT_GT(f.view.lastTotal, 10u * 1024 * 1024);
    EXPECT_EQ(f.view.closeRequests, 1);
    EXPECT_EQ(f.view.closed, 1);
    // After the second Yes the package is only marked as pending; the program file is still the
    // old one until ApplyPendingPackage is called.
    EXPECT_TRUE(f.flow->HasPendingPackage());
    EXPECT_TRUE(fs::exists(f.dir / "update.exe"));
    // The signature is kept next to the package while it waits to be applied.
    EXPECT_TRUE(fs::exists(f.dir / "update.exe.minisig"));
    EXPECT_FALSE(fs::exists(f.dir / "update.ex_"));
    EXPECT_EQ(ReadFile(f.dir / "xingyoufang"), "old program");

    EXPECT_EQ(f.flow->ApplyPendingPackage(), ApplyOutcome::Applied);
    EXPECT_EQ(ReadFile(f.dir / "xingyoufang"), "new program");
    EXPECT_FALSE(fs::exists(f.dir / "update.exe"));
}

// A package refused on arrival says so; one that never arrived blames the network.
TEST(UpdateFlowTest, BadPackagesFailWithTheMessageAndLeaveNothing) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> serve;
        // Most cases are refusals, so this is the default; the two cases where a file could not be
        // fetched name the other message.
        const char* message = kPackageRefusedText;
    };
    // In the version case the site offers 4 but the package's own manifest says 3, so the signed
    // content decides and not the descriptor. The signature of 5000 bytes counts as a failed
    // download because it is over the size limit, while the one-byte signature arrives and is then
    // refused.
    const Case cases[] = {
        {"tampered package",
         [](Fixture& f) {
             // ServePackage signs the intact bytes; flipping one bit afterwards leaves a genuine
             // signature that no longer fits.
             std::string package = f.ServePackage(4);
             package[package.size() / 2] ^= 1;
             f.server.Put("/pkg.tar", package);
         }},
        {"signature over its size cap", [](Fixture& f) { f.ServePackage(4); f.server.Put("/pkg.tar.minisig", std::string(5000, 'x')); },
         kDownloadFailedText},
        {"signature not a signature", [](Fixture& f) { f.ServePackage(4); f.server.Put("/pkg.tar.minisig", "x"); }},
        {"package not above ours", [](Fixture& f) { f.ServePackage(3); }},
        {"package missing", [](Fixture& f) { f.server.Put("/pkg.tar.minisig", "x"); }, kDownloadFailedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.serve(f);
        f.UpdateIni(f.Offer(4));
        f.view.answers = {true};
        f.flow->CheckOnDemand();
        ASSERT_TRUE(f.Settled());
        EXPECT_EQ(f.view.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(f.view.closed, 1);
        EXPECT_FALSE(f.flow->HasPendingPackage());
        // Neither the partial download nor the finished package or its signature may stay behind
        // after a failure.
        for (const char* name : {"update.ex_", "update.exe", "update.exe.minisig"}) EXPECT_FALSE(fs::exists(f.dir / name)) << name;
    }
}

TEST(UpdateFlowTest, OfferDeclinedGivesTheMenusBack) {
    Fixture f;
    f.ServePackage(4);
    f.UpdateIni(f.Offer(4));
    f.view.answers = {false};
    f.flow->CheckOnDemand();
    ASSERT_TRUE(f.Settled());
    EXPECT_EQ(f.view.opened, 0);
    // Declining must stop the flow before the package is requested, not merely discard what was
    // fetched.
    EXPECT_FALSE(f.Requested("/pkg.tar"));
}

// Closing the window pauses and asks: No resumes to the end, Yes abandons without a word.
TEST(UpdateFlowTest, ClosingTheWindowAsksAndResumesOrAbandons) {
    for (bool abandon : {false, true}) {
        SCOPED_TRACE(abandon);
        Fixture f;
        ASSERT_TRUE(f.StartLargeDownload());
        // A second check on demand brings the window forward and starts nothing.
        const std::size_t requests = f.server.Requests().size();
        // The download is already running, so this call must neither ask a question nor send a
        // request.
        f.flow->CheckOnDemand();
        EXPECT_EQ(f.view.raised, 1);

        // Starts at -1 so that the check for at least 0 also proves that the question was really
        // asked and the hook ran.
        int progressInQuestion = -1;
        f.view.onAsk = [&] {
            const int before = f.view.progress;
            // Paused: beyond the one read already under way, nothing arrives while the question waits.
            RunFor(std::chrono::milliseconds(300));
            progressInQuestion = f.view.progress - before;
        };
        // The first answer settles whether to abandon. The second is used only when the download
        // resumes and finishes, and declines the restart question.
        f.view.answers = {abandon, false};
        const bool closes = f.flow->DownloadWindowCloseQuery();
        // The hook must go before the download resumes, or it would run again inside the question
        // asked at the end.
        f.view.onAsk = nullptr;
        EXPECT_GE(progressInQuestion, 0);
        EXPECT_LE(progressInQuestion, 1);
        EXPECT_EQ(f.view.questions.back(), kAbandonDownloadQuestion);
        EXPECT_EQ(closes, abandon);
        if (abandon) {
            // The query only gives permission to close. The test plays the window here and reports
            // its destruction, which is what ends the flow.
            f.flow->DownloadWindowDestroyed();
            const int progress = f.view.progress;
            RunFor(std::chrono::milliseconds(300));
            // Progress must stand still for good after abandoning, not just while the question was
            // open.
            EXPECT_EQ(f.view.progress, progress);
            EXPECT_TRUE(f.view.messages.empty());
            EXPECT_FALSE(fs::exists(f.dir / "update.exe"));
        } else {
            ASSERT_TRUE(f.Settled());
            EXPECT_TRUE(fs::exists(f.dir / "update.exe"));
            EXPECT_EQ(f.view.questions.back(), kDownloadDoneQuestion);
        }
        EXPECT_TRUE(f.flow->IsIdle());
        // The count was taken once the download was running, so equality shows that neither the
        // second check nor the resume made a new request.
        EXPECT_EQ(f.server.Requests().size(), requests);
    }
}

// The shell ends in the middle of a download: nothing reaches the destroyed windows.
TEST(UpdateFlowTest, DestroyedDuringDownloadReportsNothing) {
    Fixture f;
    ASSERT_TRUE(f.StartLargeDownload());
    // Destroys the flow while data is still arriving; the view outlives it, so a late callback
    // would show up in its counters.
    f.flow.reset();
    const int progress = f.view.progress;
    RunFor(std::chrono::milliseconds(300));
    EXPECT_EQ(f.view.progress, progress);
    EXPECT_EQ(f.view.hidden, 0);
    EXPECT_TRUE(f.view.messages.empty());
    // A half-written temporary file must be removed together with the flow.
    for (const auto& e : fs::directory_iterator(f.dir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".xyf-tmp-"), std::string::npos);
}

TEST(UpdateFlowTest, ProgressWidthHoldsPastThirtyTwoBits) {
    // A total of zero, when the size is not known yet, must give an empty bar and not a division
    // by zero.
    EXPECT_EQ(ProgressWidth(0, 0, 235), 0);
    // 5,000,000 * 235 / 10,000,000 is 117.5, and the fraction is dropped.
    EXPECT_EQ(ProgressWidth(10'000'000, 5'000'000, 235), 117);
    EXPECT_EQ(ProgressWidth(10'000'000, 10'000'000, 235), 235);
    EXPECT_EQ(ProgressWidth(6'000'000'000ull, 3'000'000'000ull, 235), 117);
    // Here read * width does not fit in 64 bits, so a plain product before the division would wrap
    // and give a wrong width.
    EXPECT_EQ(ProgressWidth(UINT64_MAX, UINT64_MAX, 235), 235);
}

// A 40 x 8 bitmap: slices of 10. At the end of a download the fill ends 18 pixels from the
// right edge, as the caps frame it.
TEST(UpdateFlowTest, DownloadBarSlicesAndWindowSpot) {
    // The fill keeps 18 pixels free at both ends, hence the 36.
    const int full = ProgressWidth(100, 100, kDownloadWindowClientWidth - 36);
    // In a window 271 wide the caps take 16 to 26 and 245 to 255, and the middle slice stretches
    // between them. The fill comes last so that it is painted over the track: 18 to 253 is 235
    // pixels, which leaves 18 at the right.
    EXPECT_EQ(DownloadBarSlices(40, 8, 271, full),
              (std::vector<BarSlice>{{{0, 0, 10, 8}, {16, 16, 26, 24}},
                                     {{10, 0, 20, 8}, {26, 16, 245, 24}},
                                     {{20, 0, 30, 8}, {245, 16, 255, 24}},
                                     {{30, 0, 40, 8}, {18, 16, 253, 24}}}));
    // Without progress the fill slice is left out entirely, not returned with zero width.
    EXPECT_EQ(DownloadBarSlices(40, 8, 271, 0).size(), 3u);
    // A bitmap 3 pixels wide can't be cut into four slices, so nothing is drawn.
    EXPECT_TRUE(DownloadBarSlices(3, 8, 271, 10).empty());
    // The spot is 5 pixels in from the bottom-right corner: 800 - 277 - 5 = 518 and 570 - 66 - 5 =
    // 499.
    EXPECT_EQ(DownloadWindowSpot(800, 570, 277, 66), (WindowSpot{518, 499}));
}

}  // namespace
}  // namespace xyf
