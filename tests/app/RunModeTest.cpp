/*
 * Tests the choice of run mode, first as a plain function of arguments and shell presence, then
 * through the real binary for the Encrypt verb. A last test covers the removal of temporary files
 * left by writers that no longer run.
 */
#include "app/RunMode.h"
#include "profiles/Scrambler.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace xyf {
namespace {

using Args = std::vector<std::string>;

// The first argument is the program name. Encrypt counts only with exactly one file after it,
// whether or not a shell runs. A tab host needs a usable number, a location and a running shell;
// what remains raises the running shell or starts one.
TEST(RunMode, DecisionTable) {
    struct Case {
        Args args;
        bool shell;
        RunMode want;
    } cases[] = {
        {{"x", "Encrypt", "f"}, false, RunMode::Scramble},
        {{"x", "Encrypt", "f"}, true, RunMode::Scramble},
        {{"x", "Encrypt"}, false, RunMode::Shell},
        {{"x", "Encrypt", "f", "g"}, true, RunMode::BringToFront},
        {{"x", "encrypt", "f"}, false, RunMode::Shell},
        {{"x"}, true, RunMode::BringToFront},
        {{"x"}, false, RunMode::Shell},
        {{"x", "0", "loc"}, true, RunMode::BringToFront},
        {{"x", "abc", "loc"}, true, RunMode::BringToFront},
        {{"x", "4194311", "loc"}, true, RunMode::TabHost},
        {{"x", "4194311", "loc", "user", "extra"}, true, RunMode::TabHost},
        {{"x", "4194311", "loc"}, false, RunMode::Shell},
    };
    for (const Case& c : cases) EXPECT_EQ(DecideRunMode(c.args, c.shell), c.want) << c.args.size() << " " << c.args.back();
}

// Returns the exit code, or -1 when the command did not exit normally. Arguments are wrapped in
// single quotes for the shell, so they must not contain one themselves.
int RunProgram(const Args& args) {
    std::string cmd;
    for (const auto& a : args) cmd += "'" + a + "' ";
    cmd += ">/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunMode, EncryptVerbScramblesInPlaceOnlyInItsExactForm) {
    test::TempDir dir;
    std::string file = dir / "games.xml";
    const std::string plain = "<?xml version=\"1.0\"?><folder caption=\"游戏\"/>";
    for (const Args& wrong : {Args{XYF_BINARY, "Encrypt"}, Args{XYF_BINARY, "encrypt", file},
                              Args{XYF_BINARY, "Encrypt", file, "more"}}) {
        // Written afresh for each wrong form, so that a change made by one cannot affect the next.
        test::WriteFile(file, plain);
        RunProgram(wrong);
        EXPECT_EQ(test::ReadFile(file), plain) << wrong.size();
    }
    EXPECT_EQ(RunProgram({XYF_BINARY, "Encrypt", file}), 0);
    EXPECT_EQ(test::ReadFile(file), Scramble(plain));
    EXPECT_NE(RunProgram({XYF_BINARY, "Encrypt", dir / "missing"}), 0);
}

TEST(RunMode, StartRemovesDeadWritersTemporaryFilesInProgramAndUserdataFolders) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "userdata");
    // A child that has exited and been reaped supplies a process id that belonged to a real
    // process but is no longer running.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(getpid());
    const std::vector<std::string> names = {
        ".games.xml.xyf-tmp-" + dead + "-Ab3dEf", "userdata/.小明.dat.xyf-tmp-" + dead + "-x1Y2z3",
        "userdata/.小红.dat.xyf-tmp-" + alive + "-x1Y2z3", "userdata/小明.dat"};
    for (const std::string& name : names) test::WriteFile(dir / name, "x");
    // Two of the four files go: those whose name carries the dead id, one in each folder. The
    // third carries this test's own live id and the fourth is an ordinary data file.
    EXPECT_EQ(RemoveLeftoverTempFiles(dir.Path()), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / (".games.xml.xyf-tmp-" + dead + "-Ab3dEf")));
    EXPECT_TRUE(std::filesystem::exists(dir / ("userdata/.小红.dat.xyf-tmp-" + alive + "-x1Y2z3")));
    EXPECT_TRUE(std::filesystem::exists(dir / "userdata/小明.dat"));
}

}  // namespace
}  // namespace xyf
