/*
 * Checks how a snapshot gets its file name, folder and error text, using plain values in place of
 * the clock, the disk and real write errors. The game's name comes from its location or, without
 * one, from the page's title; it is cleaned, shortened and stamped with the time, and a number is
 * added if that name is taken.
 */
#include "shell/tabs/SnapshotNaming.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace xyf {
namespace {

// std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(SnapshotNaming, NameIsTheGameAndTheTimeMadeSafeForAFileName) {
    const std::tm when = At(2026, 3, 7, 9, 5, 1);
    struct Case {
        std::string game, name;
    } cases[] = {
        {"连连看", "连连看_20260307-090501.png"},
        {"a/b\\c", "a_b_c_20260307-090501.png"},
        {"..hidden", "_.hidden_20260307-090501.png"},
        {"tab\there\n", "tab_here__20260307-090501.png"},
        {"", "游戏_20260307-090501.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapshotFileName(c.game, when), c.name) << c.game;

    // A long name is cut on a character boundary (three bytes each here), well under 255 bytes.
    std::string longName;
    // 100 characters make 300 bytes; the name keeps 120 of them, 40 whole characters, and the
    // 20-byte time and extension bring it to 140.
    for (int i = 0; i < 100; ++i) longName += "长";
    const std::string name = SnapshotFileName(longName, when);
    EXPECT_LE(name.size(), 200u);
    EXPECT_EQ(name.substr(0, 120), longName.substr(0, 120));
    EXPECT_EQ(name.substr(120), "_20260307-090501.png");
}

TEST(SnapshotNaming, FolderAndAFreeNameInIt) {
    EXPECT_EQ(SnapshotFolder("/home/u/Pictures"), "/home/u/Pictures/星游坊");
    EXPECT_EQ(SnapshotFolder("/home/u/Pictures/"), "/home/u/Pictures/星游坊");
    std::set<std::string> taken;
    // Stands in for the disk and captures the set by reference, so the assignment below takes
    // effect. Numbering starts at -2; with that taken too, -3 is next.
    const auto isTaken = [&](const std::string& p) { return taken.count(p) > 0; };
    EXPECT_EQ(FreeSnapshotPath("/p", "g_1.png", isTaken), "/p/g_1.png");
    taken = {"/p/g_1.png", "/p/g_1-2.png"};
    EXPECT_EQ(FreeSnapshotPath("/p", "g_1.png", isTaken), "/p/g_1-3.png");
}

TEST(SnapshotNaming, GameNameAndWriteFailures) {
    EXPECT_EQ(SnapshotGameName("休闲游戏\\连连看\\", "page"), "连连看");
    EXPECT_EQ(SnapshotGameName("", "首页"), "首页");
    EXPECT_EQ(SnapshotWriteFailure(ENOSPC), "磁盘空间不足");
    EXPECT_EQ(SnapshotWriteFailure(EROFS), "没有写入该文件夹的权限");
    // Other errors must still give the user some text.
    EXPECT_FALSE(SnapshotWriteFailure(EIO).empty());
}

}  // namespace
}  // namespace xyf
