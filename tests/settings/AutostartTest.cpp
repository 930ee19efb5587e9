#include "settings/Autostart.h"

#include "platform/Error.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace xyf {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// desktop-file-validate's verdict on a file: its exit status and everything it printed.
struct Verdict {
    int status = -1;
    std::string output;
};

Verdict Validate(const std::string& path) {
    Verdict v;
    const std::string command = std::string(XYF_DESKTOP_FILE_VALIDATE) + " '" + path + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return v;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) v.output += buf.data();
    const int status = pclose(p);
    v.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return v;
}

TEST(AutostartTest, ConfigHomeFallsBackToDotConfigWhenUnsetEmptyOrRelative) {
    struct Case { const char* xdg; const char* home; std::string folder; };
    for (const Case& c : {Case{nullptr, "/home/u", "/home/u/.config"},
                          Case{"", "/home/u", "/home/u/.config"},
                          Case{"cfg", "/home/u/", "/home/u/.config"},
                          Case{"./cfg", "/home/u", "/home/u/.config"},
                          Case{"/srv/cfg/", "/home/u", "/srv/cfg"},
                          Case{"/srv/配置", nullptr, "/srv/配置"},
                          Case{nullptr, "/", "/.config"},
                          Case{"rel", "relative", ""},
                          Case{nullptr, nullptr, ""}}) {
        EXPECT_EQ(ConfigHome(c.xdg, c.home), c.folder) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(AutostartTest, ExecQuotingFollowsTheDesktopEntryRules) {
    struct Case { std::string path, execInFile; };
    for (const Case& c : {
             Case{"/opt/xyf/xingyoufang", R"("/opt/xyf/xingyoufang")"},
             Case{"/opt/my games/xingyoufang", R"("/opt/my games/xingyoufang")"},
             Case{"/opt/a\"b/x", R"("/opt/a\\"b/x")"},
             Case{"/opt/$HOME/x", R"("/opt/\\$HOME/x")"},
             Case{"/opt/`id`/x", R"("/opt/\\`id\\`/x")"},
             Case{"/opt/a\\b/x", R"("/opt/a\\\\b/x")"},
             Case{"/opt/100%/x", R"("/opt/100%%/x")"},
             Case{"/opt/%f/x", R"("/opt/%%f/x")"},
         }) {
        EXPECT_EQ(EscapeDesktopString(QuoteExecArgument(c.path)), c.execInFile) << c.path;
        EXPECT_EQ(ExecProgram(c.execInFile), c.path) << c.path;
    }
}

TEST(AutostartTest, ExecProgramRefusesMalformedValues) {
    for (const char* bad : {"", "   ", R"("/opt/x)", R"("/opt/\\q")", R"("/opt/%f")", "/opt/x%f", R"(/opt/$x)",
                            R"("/opt/x"y)", R"("")"}) {
        EXPECT_FALSE(ExecProgram(bad)) << bad;
    }
    // The first argument is the program; the rest does not matter.
    EXPECT_EQ(ExecProgram(R"(  "/opt/x y" --flag %U)"), "/opt/x y");
    EXPECT_EQ(ExecProgram("/usr/bin/other --x"), "/usr/bin/other");
}

// Every awkward executable path: written, read back as on, valid for desktop-file-validate, and
// not taken for another executable.
TEST(AutostartTest, EntryRoundTripsAndValidatesForAwkwardPaths) {
    for (const std::string exe : {"/opt/xyf/xingyoufang", "/opt/my games/xingyoufang",
                                  "/home/u/\"quoted\"/xingyoufang", "/home/u/$HOME/xingyoufang",
                                  "/home/u/100%/xingyoufang", "/home/u/a\\b`c`/xingyoufang",
                                  "/home/用户/游戏 大厅/星游坊/xingyoufang"}) {
        TempDir dir;
        AutostartEntry entry(exe, dir / "config");
        EXPECT_FALSE(entry.IsOn()) << exe;
        // Neither the configuration folder nor its autostart folder exists yet.
        entry.TurnOn();
        EXPECT_EQ(entry.Path(), dir / "config/autostart/xingyoufang.desktop");
        EXPECT_TRUE(entry.IsOn()) << exe;
        EXPECT_FALSE(AutostartEntry(exe + "2", dir / "config").IsOn()) << exe;
        EXPECT_FALSE(AutostartEntry("/opt/xyf/other", dir / "config").IsOn()) << exe;
        const Verdict v = Validate(entry.Path());
        EXPECT_EQ(v.status, 0) << exe << "\n" << v.output << ReadFile(entry.Path());
        EXPECT_EQ(v.output, "") << exe << "\n" << ReadFile(entry.Path());
        entry.TurnOff();
        EXPECT_FALSE(std::filesystem::exists(entry.Path()));
        EXPECT_FALSE(entry.IsOn());
        entry.TurnOff();  // nothing left to delete is fine
    }
}

TEST(AutostartTest, OnOnlyForAVisibleEntryThatStartsThisExecutable) {
    const std::string exe = "/opt/游戏/xingyoufang";
    const std::string head = "[Desktop Entry]\nType=Application\nName=x\n";
    struct Case { std::string text; bool on; };
    for (const Case& c : {
             Case{AutostartEntryText(exe), true},
             Case{head + "Exec=\"/opt/游戏/xingyoufang\" --quiet\n", true},
             Case{head + "Exec=/opt/游戏/xingyoufang\n", true},
             Case{head + "Exec=/usr/bin/other-program\n", false},             // another program's entry
             Case{head + "Exec=\"/OPT/游戏/XINGYOUFANG\"\n", false},          // letter case counts here
             Case{head + "Exec=\"/opt/游戏/xingyoufang\"\nHidden=true\n", false},
             Case{head + "Hidden=false\nExec=\"/opt/游戏/xingyoufang\"\n", true},
             Case{head, false},                                               // no Exec
             Case{"[Other]\nExec=/opt/游戏/xingyoufang\n", false},            // not the entry's group
             Case{head + "Exec=\"/opt/游戏/xingyoufang\n", false},            // open quote
             Case{"", false},
         }) {
        EXPECT_EQ(AutostartEntryStarts(c.text, exe), c.on) << c.text;
        TempDir dir;
        std::filesystem::create_directories(dir / "autostart");
        WriteFile(dir / "autostart/xingyoufang.desktop", c.text);
        EXPECT_EQ(AutostartEntry(exe, dir.Path()).IsOn(), c.on) << c.text;
    }
}

TEST(AutostartTest, TurningOffDeletesAnotherProgramsEntryAndOnReplacesIt) {
    TempDir dir;
    std::filesystem::create_directories(dir / "autostart");
    const std::string path = dir / "autostart/xingyoufang.desktop";
    WriteFile(path, "[Desktop Entry]\nType=Application\nName=x\nExec=/usr/bin/other\n");
    AutostartEntry entry("/opt/xyf/xingyoufang", dir.Path());
    EXPECT_FALSE(entry.IsOn());
    entry.TurnOn();
    EXPECT_EQ(ReadFile(path), AutostartEntryText("/opt/xyf/xingyoufang"));
    WriteFile(path, "[Desktop Entry]\nType=Application\nName=x\nExec=/usr/bin/other\n");
    entry.TurnOff();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AutostartTest, AFolderInTheWayIsReported) {
    TempDir dir;
    // A file where the autostart folder should be: even root cannot write below it.
    WriteFile(dir / "autostart", "not a folder");
    AutostartEntry entry("/opt/xyf/xingyoufang", dir.Path());
    EXPECT_THROW(entry.TurnOn(), Error);
    EXPECT_FALSE(entry.IsOn());
    // A folder where the entry should be cannot be deleted as a file.
    TempDir other;
    std::filesystem::create_directories(other / "autostart/xingyoufang.desktop");
    EXPECT_THROW(AutostartEntry("/x", other.Path()).TurnOff(), Error);
    EXPECT_THROW(AutostartEntry("/x", "").TurnOn(), Error);
}

}  // namespace
}  // namespace xyf
