/*
 * Checks what a request to close the main window does and what runs when the window is destroyed.
 * Fakes log the calls, while the settings are real files in temporary directories. RunCloseRequest
 * returns whether the window may close; depending on the settings it hides to the tray, shows the
 * prompt or runs the remembered action. RunDestroy goes through its steps in a fixed order and
 * stores the window placement.
 */
#include "shell/window/CloseFlow.h"

#include "platform/Error.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace xyf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class FakeCloseWindow : public CloseRequestWindow {
public:
    ClosePromptAnswer answer;
    std::vector<long> promptedWith;
    std::vector<std::string> log;

    void HideToTray() override { log.push_back("tray"); }
    // Records the action offered as preselected, which also lets a test count the prompts.
    ClosePromptAnswer ShowClosePrompt(long checkedAction) override {
        promptedWith.push_back(checkedAction);
        return answer;
    }
    void ClearAccounts() override { log.push_back("clear"); }
    void ExportAccounts() override { log.push_back("export"); }
};

TEST(CloseFlowTest, CloseToTrayHidesAndRefuses) {
    TempDir dir;
    WriteFile(dir / "x.ini", "[General]\r\nCloseToTray=1\r\n");
    Settings settings(dir / "x.ini");
    FakeCloseWindow w;
    EXPECT_FALSE(RunCloseRequest(settings, w));
    EXPECT_EQ(w.log, (std::vector<std::string>{"tray"}));
    EXPECT_TRUE(w.promptedWith.empty());
}

TEST(CloseFlowTest, CancelledPromptKeepsTheWindowAndRemembersTheChoice) {
    TempDir dir;
    Settings settings(dir / "x.ini");
    FakeCloseWindow w;
    // The fields are OK or Cancel, the chosen action and the "don't ask again" box. On Cancel the
    // action is still stored, but the box is not.
    w.answer = {false, kCloseExportAccounts, true};
    EXPECT_FALSE(RunCloseRequest(settings, w));
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(settings.ActClose(), kCloseExportAccounts);
    EXPECT_TRUE(settings.AskClose());  // the check box counts only with OK

    w.answer = {true, kCloseExportAccounts, false};
    EXPECT_TRUE(RunCloseRequest(settings, w));
    // The first prompt offers kCloseOnly, as nothing is stored yet; the second offers the choice
    // kept from the cancelled one.
    EXPECT_EQ(w.promptedWith, (std::vector<long>{kCloseOnly, kCloseExportAccounts}));
    EXPECT_EQ(w.log, (std::vector<std::string>{"export"}));
}

TEST(CloseFlowTest, DontAskAgainRunsTheRememberedActionFromThenOn) {
    TempDir dir;
    Settings settings(dir / "x.ini");
    FakeCloseWindow w;
    w.answer = {true, kCloseClearAccounts, true};
    EXPECT_TRUE(RunCloseRequest(settings, w));
    EXPECT_FALSE(settings.AskClose());
    EXPECT_EQ(w.log, (std::vector<std::string>{"clear"}));

    // A second Settings object on the same file shows that the choice was written to disk and not
    // just held in memory. The prompt count therefore stays at one.
    Settings reopened(dir / "x.ini");
    EXPECT_TRUE(RunCloseRequest(reopened, w));
    EXPECT_EQ(w.promptedWith.size(), 1u);
    EXPECT_EQ(w.log, (std::vector<std::string>{"clear", "clear"}));

    // Closing only runs neither account action, so the log does not grow.
    reopened.SetActClose(kCloseOnly);
    EXPECT_TRUE(RunCloseRequest(reopened, w));
    EXPECT_EQ(w.log.size(), 2u);
}

TEST(CloseFlowTest, RemoveUserDatDeletesOnlyThatFile) {
    TempDir dir;
    WriteFile(dir / "user.dat", "x");
    WriteFile(dir / "defaultuser.dat", "y");
    RemoveUserDat(dir.Path());
    EXPECT_FALSE(std::filesystem::exists(dir / "user.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir / "defaultuser.dat"));
    EXPECT_NO_THROW(RemoveUserDat(dir.Path()));  // already gone
}

class FakeDestroy : public DestroySteps {
public:
    WindowPlacement placement;
    bool minimized = false;
    std::vector<std::string> log;

    void RemoveTrayIcon() override { log.push_back("tray"); }
    void CloseAllTabs() override { log.push_back("tabs"); }
    WindowPlacement CurrentPlacement() const override { return placement; }
    bool IsMinimized() const override { return minimized; }
    void StartPendingInstaller() override { log.push_back("installer"); }
};

TEST(CloseFlowTest, DestroyRunsInOrderAndStoresOnlyTheStateOfAMaximisedWindow) {
    TempDir dir;
    Settings settings(dir / "x.ini");
    FakeDestroy d;
    d.placement = {10, 20, 900, 700, false};
    RunDestroy(settings, d);
    EXPECT_EQ(d.log, (std::vector<std::string>{"tray", "tabs", "installer"}));
    EXPECT_EQ(settings.ReadWindowPlacement(1366, 728), (WindowPlacement{10, 20, 900, 700, false}));

    // For a maximised window just the flag is stored. The earlier 10, 20, 900, 700 stay in the
    // file, so the normal size is not lost to the full-screen one.
    d.placement = {0, 0, 1366, 728, true};
    RunDestroy(settings, d);
    EXPECT_EQ(settings.ReadWindowPlacement(1366, 728), (WindowPlacement{10, 20, 900, 700, true}));
}

TEST(CloseFlowTest, AFailedPlacementWriteStillStartsTheInstaller) {
    TempDir dir;
    WriteFile(dir / "file", "");  // a settings file under a plain file cannot be written
    Settings settings(dir / "file/x.ini");
    FakeDestroy d;
    // The write error reaches the caller, but only after the remaining steps have run, as the log
    // below shows.
    EXPECT_THROW(RunDestroy(settings, d), Error);
    EXPECT_EQ(d.log, (std::vector<std::string>{"tray", "tabs", "installer"}));
}

}  // namespace
}  // namespace xyf
