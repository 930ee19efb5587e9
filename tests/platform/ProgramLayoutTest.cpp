/*
 * Checks how the program's folders follow from where its executable lies: beside it for a portable
 * copy, under the prefix and the XDG folders for an installed one. The tests build small folder
 * trees, ask for the layout of an executable path in them and compare the resulting strings. The
 * executable itself is never created, so the surrounding folders alone decide the answer. The last
 * test goes on to create the user's folders and reads their modes back.
 */
#include "platform/ProgramLayout.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace xyf {
namespace {

using test::TempDir;

// These folders need not exist, since the tests using them compare paths as text.
const XdgBaseFolders kHomes{"/home/u/.config", "/home/u/.local/share", "/home/u/.cache"};

TEST(ProgramLayoutTest, InstalledOnlyInTheBinFolderOfAPrefixThatHoldsOurShareFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "usr/bin");
    std::filesystem::create_directories(dir / "usr/share/xingyoufang/skin");
    std::filesystem::create_directories(dir / "build/bin/skin");       // the build folder
    std::filesystem::create_directories(dir / "other/bin");            // a bin without our share folder
    std::filesystem::create_directories(dir / "other/share/elsewhere");
    std::filesystem::create_directories(dir / "unpacked/share/xingyoufang");  // share beside, not above
    struct Case { std::string exe; bool installed; };
    // For usr/bin the prefix is usr, and usr/share holds our folder, so it counts as installed.
    // build has no share folder, other/share holds something else, and unpacked is not named bin
    // although the share folder lies right beside the executable. The last two paths have no bin
    // folder at all.
    for (const Case& c : {Case{dir / "usr/bin/xingyoufang", true}, Case{dir / "build/bin/xingyoufang", false},
                          Case{dir / "other/bin/xingyoufang", false}, Case{dir / "unpacked/xingyoufang", false},
                          Case{"/xingyoufang", false}, Case{"xingyoufang", false}})
        EXPECT_EQ(IsInstalledExecutable(c.exe), c.installed) << c.exe;
}

TEST(ProgramLayoutTest, PortableKeepsEverythingBesideTheExecutable) {
    // The folder is not a bin folder, so the layout is portable and the XDG folders passed in go
    // unused.
    const ProgramLayout l = LayoutFor("/games/xyf/xingyoufang", kHomes);
    EXPECT_FALSE(l.installed);
    // Folder values end in a slash, so a file name can be appended directly. The extension folder
    // is the exception and has none.
    EXPECT_EQ(l.resourceFolder, "/games/xyf/");
    EXPECT_EQ(l.extensionFolder, "/games/xyf/webext");
    EXPECT_EQ(l.settingsFile, "/games/xyf/xingyoufang.ini");
    EXPECT_EQ(l.dataFolder, "/games/xyf/");
    EXPECT_EQ(l.configFolder, "/games/xyf/");
    EXPECT_EQ(l.cacheFolder, "/games/xyf/");
}

TEST(ProgramLayoutTest, InstalledFindsItsFilesUnderThePrefixAndTheUsersInXdgFolders) {
    TempDir dir;
    std::filesystem::create_directories(dir / "p/bin");
    std::filesystem::create_directories(dir / "p/share/xingyoufang");
    const ProgramLayout l = LayoutFor(dir / "p/bin/xingyoufang", kHomes);
    EXPECT_TRUE(l.installed);
    EXPECT_EQ(l.resourceFolder, dir / "p/share/xingyoufang/");
    // The extension lies under lib, unlike the other resources under share.
    EXPECT_EQ(l.extensionFolder, dir / "p/lib/xingyoufang/webext");
    EXPECT_EQ(l.settingsFile, "/home/u/.config/xingyoufang/xingyoufang.ini");
    EXPECT_EQ(l.configFolder, "/home/u/.config/xingyoufang/");
    EXPECT_EQ(l.dataFolder, "/home/u/.local/share/xingyoufang/");
    EXPECT_EQ(l.cacheFolder, "/home/u/.cache/xingyoufang/");

    // Without base folders the user paths stay empty. Appending to the empty text would give a
    // path at the root of the file system instead.
    const ProgramLayout homeless = LayoutFor(dir / "p/bin/xingyoufang", {});
    EXPECT_TRUE(homeless.installed);
    EXPECT_EQ(homeless.settingsFile, "");
    EXPECT_EQ(homeless.dataFolder, "");
}

TEST(ProgramLayoutTest, XdgFoldersTakeAbsoluteVariablesElseTheDefaultsUnderHome) {
    struct Case { const char* variable; const char* home; std::string expected; };
    // An empty or relative variable counts as unset. A trailing slash in home is not doubled, and
    // "/" gives "/.config". Without an absolute home the result is empty, not a path relative to
    // the current folder.
    for (const Case& c : {Case{"/x/conf", "/home/u", "/x/conf"}, Case{nullptr, "/home/u", "/home/u/.config"},
                          Case{"", "/home/u/", "/home/u/.config"}, Case{"relative/conf", "/home/u", "/home/u/.config"},
                          Case{nullptr, "/", "/.config"}, Case{nullptr, "relative", ""}, Case{nullptr, nullptr, ""}})
        EXPECT_EQ(XdgFolder(c.variable, c.home, ".config"), c.expected)
            << (c.variable ? c.variable : "(unset)") << " / " << (c.home ? c.home : "(unset)");
}

TEST(ProgramLayoutTest, UserFoldersAreCreatedPrivateAndOnlyWhenInstalled) {
    TempDir dir;
    std::filesystem::create_directories(dir / "p/bin");
    std::filesystem::create_directories(dir / "p/share/xingyoufang");
    const XdgBaseFolders homes{dir / "h/config", dir / "h/data", dir / "h/cache"};
    CreateUserFolders(LayoutFor(dir / "p/bin/xingyoufang", homes));
    // The list includes "h" and "h/config", because missing parents must be created with 0700 as
    // well, not just the last folder.
    for (const char* folder : {"h", "h/config", "h/config/xingyoufang", "h/data/xingyoufang", "h/cache/xingyoufang"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    TempDir portable;
    const XdgBaseFolders elsewhere{portable / "config", portable / "data", portable / "cache"};
    // This executable lies in no bin folder, so nothing may appear in the folders passed in.
    CreateUserFolders(LayoutFor(portable / "xingyoufang", elsewhere));
    EXPECT_FALSE(std::filesystem::exists(portable / "config"));
    EXPECT_FALSE(std::filesystem::exists(portable / "data"));
}

}  // namespace
}  // namespace xyf
