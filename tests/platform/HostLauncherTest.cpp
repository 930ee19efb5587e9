/*
 * Starts a real launcher process and lets it, or the test itself, start small shell programs that
 * report their session in a file. The session id tells who started a program: the launcher's pid
 * means it went through the launcher, the test's own session means it was started directly.
 * UseHostLauncher sets the launcher that SpawnTabHost goes through, so that setting must be
 * cleared before the next test.
 */
#include "platform/HostLauncher.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace xyf {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class HostLauncherTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("xyf-launcher-test-" + std::to_string(getpid()));

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        // A failed ASSERT leaves a test early and destroys its launcher, so the pointer must not
        // outlive the test here.
        UseHostLauncher(nullptr);
        fs::remove_all(dir);
    }

    // A program that writes its session id and what its standard input is into `name`.
    std::vector<std::string> Reporter(const std::string& name) const {
        // The report is written under a .tmp name and then moved, so a reader waiting for the
        // final name never sees half a line. $$ stays the outer shell's pid inside $(...), so
        // readlink looks at that shell's own standard input.
        const std::string out = (dir / name).string();
        return {"/bin/sh", "-c",
                "read -r pid comm state ppid group session rest < /proc/$$/stat; "
                "echo \"$session $(readlink /proc/$$/fd/0)\" > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out + "'"};
    }

    // Gives an empty string when nothing appears within 20 seconds, and the caller's comparison
    // then fails.
    std::string ReadWhenThere(const std::string& name) const {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!fs::exists(dir / name) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
        std::ifstream in(dir / name);
        std::string line;
        std::getline(in, line);
        return line;
    }

    // The exit status once the process has ended, or -1 after the deadline.
    static int EndedWith(pid_t pid) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) return -1;
            std::this_thread::sleep_for(10ms);
        }
        // This is the raw wait status, to be read with WIFEXITED and WEXITSTATUS: on Linux exit
        // code 1 arrives as 256.
        return status;
    }
};

TEST_F(HostLauncherTest, StartsEveryProgramInOneSessionApartFromItsOwnerAndEndsWithIt) {
    std::unique_ptr<HostLauncher> launcher = HostLauncher::Start({XYF_HOST_LAUNCHER_MAIN});
    ASSERT_TRUE(launcher);
    // Kept now, because the launcher object is gone when the exit status is collected.
    const pid_t pid = launcher->Pid();
    ASSERT_TRUE(launcher->Launch(Reporter("one")));
    ASSERT_TRUE(launcher->Launch(Reporter("two")));
    // A session's id is the pid of the process that created it.
    const std::string session = std::to_string(pid);
    EXPECT_EQ(ReadWhenThere("one"), session + " /dev/null") << "the launcher's session; its socket not handed on";
    EXPECT_EQ(ReadWhenThere("two"), session + " /dev/null");
    EXPECT_NE(getsid(0), pid);
    EXPECT_FALSE(launcher->Launch({})) << "nothing to start";
    // The length 11 covers the 9 letters of the path, the zero byte and the x. Passed on as a C
    // string, the word would end at "/bin/true".
    EXPECT_FALSE(launcher->Launch({std::string("/bin/true\0x", 11)})) << "a word with a zero byte";

    launcher.reset();
    const int status = EndedWith(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(HostLauncherTest, AHostStartsDirectlyWhenTheLauncherIsGone) {
    std::unique_ptr<HostLauncher> launcher = HostLauncher::Start({XYF_HOST_LAUNCHER_MAIN});
    ASSERT_TRUE(launcher);
    UseHostLauncher(launcher.get());
    ASSERT_TRUE(SpawnTabHost(Reporter("through")));
    // One character more than the pid takes in the space, so pid 123 does not match a session
    // 1234.
    EXPECT_EQ(ReadWhenThere("through").substr(0, std::to_string(launcher->Pid()).size() + 1),
              std::to_string(launcher->Pid()) + " ");

    kill(launcher->Pid(), SIGKILL);
    // Waits for the death, so that the next Launch meets a launcher that is really gone.
    ASSERT_NE(EndedWith(launcher->Pid()), -1);
    EXPECT_FALSE(launcher->Launch(Reporter("lost")));
    std::string why;
    ASSERT_TRUE(SpawnTabHost(Reporter("direct"), &why)) << why;
    // A directly started program inherits the session of the test process.
    EXPECT_EQ(ReadWhenThere("direct").substr(0, ReadWhenThere("direct").find(' ')), std::to_string(getsid(0)));

    UseHostLauncher(nullptr);
    EXPECT_FALSE(SpawnTabHost({(dir / "no-such-program").string()}, &why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace xyf
