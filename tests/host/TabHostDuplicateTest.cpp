/*
 * Checks how a tab host's own command line is turned into that of a second host. Arguments puts
 * the given program path first and keeps the container and location words; Spawn starts that line
 * as a new process, which the test can see only through the file the child writes.
 */
#include "host/TabHostDuplicate.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace xyf {
namespace {

using Words = std::vector<std::string>;

TEST(TabHostDuplicate, KeepsContainerAndLocationAndDropsTheAccount) {
    struct Case {
        Words args;
        bool ofTabHost;
        Words expected;
    };
    // Three words are the least a tab host has: {"xyf", "4711"} lacks the location, so it is none
    // and yields an empty command line.
    const Case cases[] = {
        {{"xyf", "4711", "http://a/b", "someone"}, true, {"/bin/xyf", "4711", "http://a/b"}},
        {{"xyf", "4711", "http://a/b"}, true, {"/bin/xyf", "4711", "http://a/b"}},
        {{"xyf", "4711"}, false, {}},
        {{"xyf"}, false, {}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        const TabHostDuplicate duplicate(c.args);
        EXPECT_EQ(c.ofTabHost, duplicate.OfTabHost()) << c.args.size() << " arguments";
        EXPECT_EQ(c.expected, duplicate.Arguments("/bin/xyf")) << c.args.size() << " arguments";
    }
}

TEST(TabHostDuplicate, SpawnStartsTheProgramWithTheDuplicateArguments) {
    test::TempDir dir;
    const std::string script = dir / "host.sh";
    const std::string out = dir / "out";
    // The shell runs the script (the "container" word) with the location as $1.
    test::WriteFile(script, "printf '%s|%s' \"$#\" \"$1\" > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n");
    const TabHostDuplicate duplicate({"xyf", script, out, "someone"});
    ASSERT_TRUE(duplicate.Spawn("/bin/sh"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The child runs on its own after Spawn returns. It renames a finished temporary file to this
    // name, so once the file exists its text is complete.
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The 1 is the script's argument count; with the user name passed on it would be 2.
    EXPECT_EQ("1|" + out, test::ReadFile(out)) << "the user name must not reach the duplicate";
}

TEST(TabHostDuplicate, SpawnFailsWithoutATabHostOrAProgram) {
    EXPECT_FALSE(TabHostDuplicate({"xyf"}).Spawn("/bin/sh"));
    test::TempDir dir;
    // These arguments do describe a tab host, so only the missing program can make Spawn fail.
    EXPECT_FALSE(TabHostDuplicate({"xyf", "1", "http://a/"}).Spawn(dir / "no-such-program"));
}

}  // namespace
}  // namespace xyf
