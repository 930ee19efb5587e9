/*
 * Checks the ini-backed settings store against real files in a temporary directory. A test either
 * writes raw ini text and then opens Settings on it, or calls setters and then looks at a second
 * Settings or at the bytes on disk. Order matters: the save, fill and tray flags and the home site
 * are taken when the object is constructed, while CheckUpdate is read from the file again when
 * asked. The other tests cover window placement, refused and cut-short writes, and the path of the
 * settings file.
 */
#include "settings/Settings.h"

#include "platform/Error.h"
#include "platform/ProgramPaths.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xyf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(SettingsTest, FreshInstallationYieldsEveryDefault) {
    TempDir dir;
    Settings s(dir / "xingyoufang.ini");
    EXPECT_TRUE(s.SaveForm());
    EXPECT_TRUE(s.FillForm());
    EXPECT_FALSE(s.MiniToTray());
    EXPECT_FALSE(s.CloseToTray());
    EXPECT_TRUE(s.CheckUpdate());
    EXPECT_TRUE(s.AskClose());
    EXPECT_TRUE(s.Relogin());
    EXPECT_EQ(s.ActClose(), kCloseOnly);
    EXPECT_EQ(s.Login(), "");
    EXPECT_FALSE(s.AutoSide());
    EXPECT_EQ(s.Rendering(), "auto");
    EXPECT_EQ(s.HomeSite(), DefaultHomeSite());
    // Maximised; restored it is 800 x 600 and centred in the work area.
    WindowPlacement p = s.ReadWindowPlacement(1366, 728);
    // The fields are left, top, width, height and maximised: (1366 - 800) / 2 = 283 and (728 -
    // 600) / 2 = 64.
    EXPECT_EQ(p, (WindowPlacement{283, 64, 800, 600, true}));
    EXPECT_EQ(p, DefaultWindowPlacement(1366, 728));
    // Reading alone never creates the file.
    EXPECT_FALSE(std::filesystem::exists(dir / "xingyoufang.ini"));
}

TEST(SettingsTest, CentringDropsTheFractionTowardZero) {
    struct Case { long area, window, offset; };
    // An odd difference loses its half: 1367 - 800 = 567 gives 283. With a window larger than the
    // area, 797 - 800 = -3 gives -1, where rounding down would give -2, so a right shift in place
    // of the division would break this case.
    for (Case c : {Case{1366, 800, 283}, Case{1367, 800, 283}, Case{800, 800, 0},
                   Case{799, 800, 0}, Case{797, 800, -1}, Case{0, 600, -300}}) {
        EXPECT_EQ(CentredOffset(c.area, c.window), c.offset) << c.area << " " << c.window;
    }
}

TEST(SettingsTest, RestoredWindowWithStoredSizeIsCentredOnThatSize) {
    TempDir dir;
    WriteFile(dir / "x.ini", "[Window]\nState=0\nWidth=1000\nHeight=700\n");
    Settings s(dir / "x.ini");
    // With no Left or Top stored, the offsets follow from the stored size: (1920 - 1000) / 2 = 460
    // and (1040 - 700) / 2 = 170.
    EXPECT_EQ(s.ReadWindowPlacement(1920, 1040), (WindowPlacement{460, 170, 1000, 700, false}));
}

TEST(SettingsTest, SavingPlacementKeepsEdgesOfAMaximisedOrMinimisedWindow) {
    TempDir dir;
    Settings s(dir / "x.ini");
    s.SaveWindowPlacement({10, 20, 1000, 700, false}, false);
    EXPECT_EQ(s.ReadWindowPlacement(1920, 1040), (WindowPlacement{10, 20, 1000, 700, false}));
    // A new file gets the keys in the order they are written.
    EXPECT_EQ(ReadFile(dir / "x.ini"), "[Window]\nLeft=10\nTop=20\nHeight=700\nWidth=1000\nState=0\n");

    // For a maximised window State alone changes; 1920 x 1040 is dropped, so that restoring the
    // window later returns it to 1000 x 700 at 10, 20.
    s.SaveWindowPlacement({0, 0, 1920, 1040, true}, false);
    EXPECT_EQ(s.ReadWindowPlacement(1920, 1040), (WindowPlacement{10, 20, 1000, 700, true}));

    // The second argument marks the window as minimised. Its off-screen position and tiny size
    // must not reach the file, or the next start would open the window out of sight.
    s.SaveWindowPlacement({-32000, -32000, 160, 28, false}, true);
    EXPECT_EQ(s.ReadWindowPlacement(1920, 1040), (WindowPlacement{10, 20, 1000, 700, false}));
}

TEST(SettingsTest, ValuesAreReadAsTheirKind) {
    struct Case { const char* text; bool saveForm; long actClose; };
    // Each text is stored under a boolean and an integer key at once. A number other than 0 reads
    // as true, so -1 does; text that does not parse gives the key's own default, true for SaveForm
    // and 2 for actClose. Both 0x and $ introduce hex: 0X1f is 16 + 15 = 31.
    const Case cases[] = {
        {"abc", true, 2},     // not an integer: the default
        {"0x0", false, 0},    {"$1", true, 1},     {"0X1f", true, 31},
        {"  0  ", false, 0},  {"-1", true, -1},    {"7", true, 7},
        {"", true, 2},        {"1.0", true, 2},    {"0x", true, 2},
        {"$FFFFFFFF", true, -1},                   // hex is a 32-bit pattern
        {"2147483648", true, 2},                   // decimal beyond 32 bits: the default
        {"99999999999999999999999", true, 2},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteFile(dir / "x.ini", std::string("[General]\nSaveForm=") + c.text + "\nactClose=" +
                                     c.text + "\n");
        Settings s(dir / "x.ini");
        EXPECT_EQ(s.SaveForm(), c.saveForm) << '"' << c.text << '"';
        EXPECT_EQ(s.ActClose(), c.actClose) << '"' << c.text << '"';
    }
}

TEST(SettingsTest, SectionAndKeyNamesIgnoreLetterCase) {
    TempDir dir;
    WriteFile(dir / "x.ini", "[GENERAL]\nsaveform=0\nASKCLOSE=0\n[sidebar]\nautoside=1\n");
    Settings s(dir / "x.ini");
    EXPECT_FALSE(s.SaveForm());
    EXPECT_FALSE(s.AskClose());
    EXPECT_TRUE(s.AutoSide());
    // A write to a differently spelt name replaces the key instead of adding a second one.
    s.SetAskClose(true);
    EXPECT_TRUE(s.AskClose());
    std::string text = ReadFile(dir / "x.ini");
    // Lower-casing lets the check pass whichever spelling the write keeps. The cast is needed
    // because tolower is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(text.find("askclose=1"), std::string::npos) << text;
    EXPECT_EQ(text.find("askclose"), text.rfind("askclose")) << text;
}

TEST(SettingsTest, KeyGivenTwiceReadsAsItsFirstAndAWriteLeavesOne) {
    TempDir dir;
    WriteFile(dir / "x.ini", "[General]\nactClose=0\nactClose=1\n");
    Settings s(dir / "x.ini");
    EXPECT_EQ(s.ActClose(), 0);
    s.SetActClose(1);
    EXPECT_EQ(s.ActClose(), 1);
    EXPECT_EQ(ReadFile(dir / "x.ini"), "[General]\nactClose=1\n");
    // Rewriting many times does not make the file grow.
    s.SetAutoSide(true);
    // Taken once AutoSide is stored too, so blank lines or repeated headers added by a rewrite
    // would show up as a difference.
    const std::string once = ReadFile(dir / "x.ini");
    for (int i = 0; i < 20; ++i) s.SetActClose(1);
    EXPECT_EQ(ReadFile(dir / "x.ini"), once);
}

TEST(SettingsTest, FlagsAreReadOnceOtherKeysEachTime) {
    TempDir dir;
    // Opened before the file exists, so the flags take their defaults here and not on the first
    // call below.
    Settings s(dir / "x.ini");
    WriteFile(dir / "x.ini",
              "[General]\nSaveForm=0\nFillForm=0\nMiniToTray=1\nCloseToTray=1\nCheckUpdate=0\n"
              "HomeSite=http://elsewhere/\n");
    EXPECT_TRUE(s.SaveForm());
    EXPECT_TRUE(s.FillForm());
    EXPECT_FALSE(s.MiniToTray());
    EXPECT_FALSE(s.CloseToTray());
    EXPECT_EQ(s.HomeSite(), DefaultHomeSite());
    EXPECT_FALSE(s.CheckUpdate());

    Settings reopened(dir / "x.ini");
    EXPECT_FALSE(reopened.SaveForm());
    EXPECT_FALSE(reopened.FillForm());
    EXPECT_TRUE(reopened.MiniToTray());
    EXPECT_TRUE(reopened.CloseToTray());
}

TEST(SettingsTest, SettersReachTheFileAtOnce) {
    TempDir dir;
    Settings s(dir / "x.ini");
    s.SetSaveForm(false);
    s.SetFillForm(false);
    s.SetMiniToTray(true);
    s.SetCloseToTray(true);
    s.SetCheckUpdate(false);
    s.SetAskClose(false);
    s.SetActClose(kCloseClearAccounts);
    s.SetLogin("张三 li");
    s.SetAutoSide(true);
    EXPECT_FALSE(s.SaveForm());
    EXPECT_TRUE(s.CloseToTray());

    // Another process opening the file now sees every value.
    Settings other(dir / "x.ini");
    EXPECT_FALSE(other.SaveForm());
    EXPECT_FALSE(other.FillForm());
    EXPECT_TRUE(other.MiniToTray());
    EXPECT_TRUE(other.CloseToTray());
    EXPECT_FALSE(other.CheckUpdate());
    EXPECT_FALSE(other.AskClose());
    EXPECT_EQ(other.ActClose(), 0);
    EXPECT_EQ(other.Login(), "张三 li");
    EXPECT_TRUE(other.AutoSide());
    // Booleans are stored as "1" and "0", integers in decimal.
    const std::string text = ReadFile(dir / "x.ini");
    EXPECT_NE(text.find("SaveForm=0"), std::string::npos) << text;
    EXPECT_NE(text.find("CloseToTray=1"), std::string::npos) << text;
    EXPECT_NE(text.find("actClose=0"), std::string::npos) << text;
}

TEST(SettingsTest, LongValuesAreCutTo2047Characters) {
    TempDir dir;
    WriteFile(dir / "x.ini", "[General]\nlogin=" + std::string(3000, 'a') + "\n");
    Settings s(dir / "x.ini");
    EXPECT_EQ(s.Login(), std::string(2047, 'a'));
}

TEST(SettingsTest, LongValuesAreCutBetweenCharacters) {
    TempDir dir;
    std::string name = "ab";
    for (int i = 0; i < 700; ++i) name += "玩";  // 2102 bytes: 2047 would end inside a character
    WriteFile(dir / "x.ini", "[General]\nlogin=" + name + "\n");
    Settings s(dir / "x.ini");
    // Two ASCII bytes and 681 characters of three bytes make 2045; one more character would end at
    // 2048, past 2047, so it is dropped whole.
    EXPECT_EQ(s.Login(), name.substr(0, 2 + 681 * 3));
}

TEST(SettingsTest, RefusedWriteRaisesUnableToWriteAndTheFlagKeepsItsValue) {
    TempDir dir;
    // A directory in place of the file: even root cannot replace it with a file.
    const std::string path = dir / "x.ini";
    std::filesystem::create_directory(path);
    Settings s(path);
    EXPECT_TRUE(s.SaveForm());
    try {
        s.SetSaveForm(false);
        FAIL() << "the write was not refused";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
    }
    // The flag changed in memory although the write threw: the object now says false while nothing
    // was stored. A caller that catches the error must not assume the old value is still in force.
    EXPECT_FALSE(s.SaveForm());
    EXPECT_THROW(s.SetCloseToTray(true), Error);
    EXPECT_TRUE(s.CloseToTray());
    EXPECT_THROW(s.SaveWindowPlacement({1, 2, 3, 4, false}, false), Error);
}

TEST(SettingsTest, WriteCutShortByAFullDiskKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir / "x.ini";
    const std::string old = "[General]\nlogin=old\nSaveForm=0\n";
    WriteFile(path, old);
    // The size limit and the ignored signal apply to a whole process, so they are set in a child,
    // where they cannot affect the other tests. It reports through its exit code.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file-size limit stands in for a full disk; it binds root as well.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 16 bytes, less than the 31 of the old file. With SIGXFSZ
        // ignored, a write past the limit fails with an error instead of killing the child.
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        Settings s(path);
        try {
            s.SetLogin(std::string(100, 'n'));
        } catch (const Error& e) {
            // _exit skips destructors and exit handlers, so the child does not clean up or flush
            // its copies of the parent's objects and buffers.
            _exit(e.what() == "Unable to write to " + path ? 0 : 2);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error raised, 2: wrong text";
    // Writing in place would have left a damaged file; equal bytes show that the old text stays
    // until the new one is complete.
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Settings(path).Login(), "old");
}

TEST(SettingsTest, HomeSiteComesFromTheFileOrTheBuild) {
    EXPECT_FALSE(DefaultHomeSite().empty());
    EXPECT_EQ(DefaultHomeSite().back(), '/');
    struct Case { const char* in; std::string out; };
    for (const Case& c : {Case{"http://games.example:8080", "http://games.example:8080/"},
                          Case{"http://games.example/site/", "http://games.example/site/"},
                          Case{"", DefaultHomeSite()}}) {
        // The result ends in one slash in each case, so a relative path such as bbs/ can be
        // appended directly.
        EXPECT_EQ(NormaliseHomeSite(c.in), c.out) << c.in;
    }
    TempDir dir;
    WriteFile(dir / "x.ini", "[General]\nHomeSite=http://127.0.0.1:9999\n");
    EXPECT_EQ(Settings(dir / "x.ini").HomeSite(), "http://127.0.0.1:9999/");
    WriteFile(dir / "x.ini", "[General]\nHomeSite=\n");
    EXPECT_EQ(Settings(dir / "x.ini").HomeSite(), DefaultHomeSite());
}

TEST(SettingsTest, SettingsFileSitsBesideTheExecutable) {
    struct Case { const char* exe; const char* ini; };
    // The extension of the file name is replaced by ini. A dot in a directory, as in v1.2, is no
    // extension, and neither is the leading dot of .hidden, so there the suffix is appended.
    for (Case c : {Case{"/opt/g/game.bin", "/opt/g/game.ini"}, Case{"/opt/g/x.exe", "/opt/g/x.ini"},
                   Case{"/opt/g/xingyoufang", "/opt/g/xingyoufang.ini"},
                   Case{"/opt/v1.2/xingyoufang", "/opt/v1.2/xingyoufang.ini"},
                   Case{"/opt/g/.hidden", "/opt/g/.hidden.ini"}}) {
        EXPECT_EQ(SettingsPathFor(c.exe), c.ini);
    }
    EXPECT_EQ(Settings::ForThisProgram().Path(), SettingsPathFor(ExecutablePath())) << "the test runs portable";
}

}  // namespace
}  // namespace xyf
