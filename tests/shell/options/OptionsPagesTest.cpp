#include "shell/options/OptionsPages.h"

#include "platform/Error.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace xyf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr const char* kExe = "/opt/星游坊/xingyoufang";
constexpr const char* kOtherEntry = "[Desktop Entry]\nType=Application\nName=x\nExec=/usr/bin/other\n";

struct Fixture {
    TempDir dir;
    std::string ini = dir / "xingyoufang.ini";
    std::string entryPath = dir / "autostart/xingyoufang.desktop";
    AutostartEntry autostart{kExe, dir.Path()};

    Fixture() { std::filesystem::create_directories(dir / "autostart"); }
};

TEST(OptionsPagesTest, PagesShowTheFlagsTheFileAndTheAutostartEntry) {
    Fixture f;
    WriteFile(f.ini, "[General]\nMiniToTray=1\nCloseToTray=0\nCheckUpdate=0\naskClose=1\nSaveForm=0\nFillForm=1\n");
    Settings s(f.ini);
    // The flags are the process's, read at start: a later change of the file does not show.
    WriteFile(f.ini, "[General]\nMiniToTray=0\nCloseToTray=1\nCheckUpdate=1\naskClose=0\nSaveForm=1\nFillForm=0\n");
    const GeneralOptions g = ReadGeneralOptions(s, f.autostart);
    EXPECT_TRUE(g.miniToTray);
    EXPECT_FALSE(g.closeToTray);
    EXPECT_TRUE(g.checkUpdate);  // read from the file each time
    EXPECT_FALSE(g.askClose);
    EXPECT_FALSE(g.autostart);
    const AccountOptions a = ReadAccountOptions(s);
    EXPECT_FALSE(a.saveForm);
    EXPECT_TRUE(a.fillForm);
    // Another program's entry is off; ours is on.
    WriteFile(f.entryPath, kOtherEntry);
    EXPECT_FALSE(ReadGeneralOptions(s, f.autostart).autostart);
    f.autostart.TurnOn();
    EXPECT_TRUE(ReadGeneralOptions(s, f.autostart).autostart);
}

TEST(OptionsPagesTest, OnlyTheAccountPageLeavesGeneralKeysAndTheEntryByteForByte) {
    Fixture f;
    const std::string before = "[General]\r\nMiniToTray=0\r\naskClose=1\r\nCheckUpdate=$0\r\nlogin=玩家\r\n";
    WriteFile(f.ini, before);
    WriteFile(f.entryPath, kOtherEntry);
    Settings s(f.ini);
    AccountOptions a;
    a.saveForm = false;
    a.fillForm = false;
    ApplyOptions(s, f.autostart, std::nullopt, a);
    EXPECT_FALSE(s.SaveForm());
    EXPECT_FALSE(s.FillForm());
    EXPECT_EQ(ReadFile(f.entryPath), kOtherEntry);
    Settings again(f.ini);
    EXPECT_FALSE(again.SaveForm());
    EXPECT_FALSE(again.FillForm());
    // Every general line as it was.
    const std::string after = ReadFile(f.ini);
    for (const char* line : {"MiniToTray=0\n", "askClose=1\n", "CheckUpdate=$0\n", "login=玩家\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line << "\n" << after;
    EXPECT_EQ(after.find("CloseToTray"), std::string::npos);
    // Nothing filled, nothing written at all.
    const std::string full = ReadFile(f.ini);
    ApplyOptions(s, f.autostart, std::nullopt, std::nullopt);
    EXPECT_EQ(ReadFile(f.ini), full);
    EXPECT_EQ(ReadFile(f.entryPath), kOtherEntry);
}

TEST(OptionsPagesTest, TheGeneralPageWritesFlagsKeysAndTheEntry) {
    Fixture f;
    Settings s(f.ini);
    GeneralOptions g;
    g.autostart = true;
    g.miniToTray = true;
    g.closeToTray = true;
    g.checkUpdate = false;
    g.askClose = false;
    g.relogin = false;
    ApplyOptions(s, f.autostart, g, std::nullopt);
    // The flags take effect at once, in this process.
    EXPECT_TRUE(s.MiniToTray());
    EXPECT_TRUE(s.CloseToTray());
    EXPECT_TRUE(f.autostart.IsOn());
    Settings again(f.ini);
    EXPECT_TRUE(again.MiniToTray());
    EXPECT_TRUE(again.CloseToTray());
    EXPECT_FALSE(again.CheckUpdate());
    EXPECT_FALSE(again.AskClose());
    EXPECT_FALSE(again.Relogin());
    EXPECT_TRUE(again.SaveForm());  // the account page was not filled
    EXPECT_EQ(again.File().Read(setting::kGeneral, setting::kSaveForm), std::nullopt);
    // Unticked, the entry goes, whatever program it names.
    WriteFile(f.entryPath, kOtherEntry);
    g.autostart = false;
    ApplyOptions(s, f.autostart, g, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(f.entryPath));
}

TEST(OptionsPagesTest, AFailedWriteStopsTheRestAndKeepsTheFlagSetBeforeIt) {
    Fixture f;
    // A folder in place of the settings file: every write is refused, even for root.
    std::filesystem::create_directory(f.ini);
    Settings s(f.ini);
    GeneralOptions g;
    g.autostart = true;
    g.miniToTray = true;
    g.closeToTray = true;
    AccountOptions a;
    a.saveForm = false;
    try {
        ApplyOptions(s, f.autostart, g, a);
        FAIL() << "the write was not refused";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + f.ini);
    }
    EXPECT_TRUE(s.MiniToTray());    // set before its key failed
    EXPECT_FALSE(s.CloseToTray());  // never reached
    EXPECT_TRUE(s.SaveForm());
    EXPECT_FALSE(std::filesystem::exists(f.entryPath));
}

}  // namespace
}  // namespace xyf
