/*
 * Checks atomic file replacement on a real file system: through links, with permission bits, and
 * with writer processes killed mid-write. Each test works in its own temporary folder, then
 * compares the contents, modes and folder listing with what the write should leave. A stray
 * temporary file shows up as an extra name in a listing. The kill test forks real writers, since
 * SIGKILL gives a process no chance to clean up after itself.
 */
#include "platform/FileIo.h"
#include "platform/Error.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xyf {
namespace {

namespace fs = std::filesystem;

// The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits. A
// failed stat is recorded without ending the test, and the zeroed struct then gives mode 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The umask can be read only by setting it, so it is 0 for a moment between the two calls. It
// belongs to the whole process: another thread creating a file in that moment would get wider
// permissions.
mode_t Umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Lists one level, hidden names included, which matters because the temporary files begin with a
// dot. A set makes the comparison independent of directory order.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

TEST(FileIo, WriteThroughSymlinksReplacesTheirFinalTarget) {
    test::TempDir dir;
    fs::create_directory(dir / "sub");
    // The mode is changed to 0640 after the write, so a replacement that merely used a new file's
    // default would probably show.
    WriteFileAtomic(dir / "sub/real.dat", "old");
    ::chmod((dir / "sub/real.dat").c_str(), 0640);
    fs::create_symlink("sub/real.dat", dir / "link.dat");   // relative to the link's folder
    fs::create_symlink(dir / "link.dat", dir / "outer.dat");  // a chain, absolute

    // Resolves outer.dat to link.dat, then sub/real.dat against the folder of link.dat. Renaming
    // onto outer.dat itself would replace the link with a plain file, which the two checks below
    // catch.
    WriteFileAtomic(dir / "outer.dat", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "outer.dat"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    EXPECT_EQ(ReadWholeFile(dir / "sub/real.dat"), "new");
    EXPECT_EQ(ModeOf(dir / "sub/real.dat"), 0640u);
    EXPECT_EQ(Entries(dir / "sub"), std::set<std::string>{"real.dat"}) << "temporary file left in the target's folder";
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"sub", "link.dat", "outer.dat"}));

    // A dangling link: the write creates its target.
    fs::create_symlink("made.dat", dir / "dangling.dat");
    // The access argument counts here because made.dat does not exist yet, hence 0600.
    WriteFileAtomic(dir / "dangling.dat", "x", NewFileAccess::OwnerOnly);
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.dat"));
    EXPECT_EQ(ReadWholeFile(dir / "made.dat"), "x");
    EXPECT_EQ(ModeOf(dir / "made.dat"), 0600u);

    // A loop of links is an error, and both links stay.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    EXPECT_THROW(WriteFileAtomic(dir / "loop1", "x"), Error);
    EXPECT_TRUE(fs::is_symlink(dir / "loop1"));
}

TEST(FileIo, ReplacedFilesKeepTheirModeAndNewOnesFollowTheAccess) {
    struct Case {
        const char* what;
        int existingMode;  // -1: no file yet
        NewFileAccess access;
        mode_t expected;
    };
    // With a umask of 022 the new usual file is expected to have 0644, with 077 it is 0600. The
    // 0604 case shows that OwnerOnly does not tighten a file that already exists.
    const Case cases[] = {
        {"existing file, usual", 0640, NewFileAccess::Usual, 0640},
        {"existing file stays as the user set it", 0604, NewFileAccess::OwnerOnly, 0604},
        {"new file, usual", -1, NewFileAccess::Usual, static_cast<mode_t>(0644 & ~Umask())},
        {"new file, owner only", -1, NewFileAccess::OwnerOnly, 0600},
    };
    test::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = dir / ("f" + std::to_string(n++));
        if (c.existingMode >= 0) {
            test::WriteFile(path, "old");
            ::chmod(path.c_str(), static_cast<mode_t>(c.existingMode));
        }
        WriteFileAtomic(path, "new", c.access);
        EXPECT_EQ(ModeOf(path), c.expected) << c.what;
    }
    // Folders need the execute bit to be entered, so owner-only means 0700 here, not 0600. With a
    // umask of 027 the usual folder is 0750.
    EnsureDirectory(dir / "private", NewFileAccess::OwnerOnly);
    EXPECT_EQ(ModeOf(dir / "private"), 0700u);
    EnsureDirectory(dir / "usual");
    EXPECT_EQ(ModeOf(dir / "usual"), static_cast<mode_t>(0755 & ~Umask()));
}

// Writers killed at random moments leave their temporary files; the next start removes those of
// dead writers and never one a running writer still needs.
TEST(FileIo, TemporaryFilesOfKilledWritersAreRemovedAndRunningWritersKeepTheirs) {
    test::TempDir dir;
    const std::string path = dir / "profile.dat";
    // Each version is one repeated letter and both have the same length, so a mixture or a
    // truncated file equals neither.
    const std::string contentA(64 * 1024, 'a'), contentB(64 * 1024, 'b');
    // A writer that replaces the file `rounds` times (forever when 0); exit status 1 on a failed write.
    auto startWriter = [&](int rounds) {
        const pid_t pid = ::fork();
        // The child leaves through _exit, so it never runs the test's destructors, which would
        // delete the folder the parent is still using, nor goes on into the remaining tests.
        if (pid == 0) {
            for (int i = 0; rounds == 0 || i < rounds; ++i) {
                try {
                    WriteFileAtomic(path, i % 2 ? contentA : contentB, NewFileAccess::OwnerOnly);
                } catch (...) {
                    _exit(1);
                }
            }
            _exit(0);
        }
        return pid;
    };
    // For process 432 the prefix ends in "-432-". The closing dash keeps it from matching files of
    // process 4321.
    auto tempPrefix = [](pid_t pid) { return ".profile.dat.xyf-tmp-" + std::to_string(pid) + "-"; };
    auto tempsOf = [&](pid_t pid) {
        int count = 0;
        for (const std::string& name : Entries(dir.Path())) count += name.starts_with(tempPrefix(pid));
        return count;
    };

    // Kill writers while their temporary file exists until three have been left behind.
    int leftovers = 0;
    pid_t deadWriter = 0;
    for (int attempt = 0; attempt < 200 && leftovers < 3; ++attempt) {
        const pid_t pid = startWriter(0);
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls without sleeping, because a temporary file lives only until its rename.
        while (tempsOf(pid) == 0 && std::chrono::steady_clock::now() < deadline) {
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // Counted after waitpid, when the writer can no longer rename the file. A kill that came
        // too late adds 0 and the loop tries again, up to 200 times.
        leftovers += tempsOf(pid);
        if (tempsOf(pid) > 0) deadWriter = pid;
    }
    ASSERT_EQ(leftovers, 3) << "no writer was killed before its rename";
    for (const std::string& name : Entries(dir.Path())) {
        if (name != "profile.dat") {
            EXPECT_EQ(ModeOf(dir / name), 0600u) << name << " readable by others";
        }
    }
    // Names that only look like ours, even with a dead writer's number, stay.
    const std::string dead = std::to_string(deadWriter);
    // Each of the last three breaks the pattern in one place: no leading dot, five characters at
    // the end instead of six, and a letter before the process number.
    const std::vector<std::string> strangers = {"notes.txt", ".hidden", "profile.dat.xyf-tmp-" + dead + "-abcdef",
                                                ".p.xyf-tmp-" + dead + "-abcde", ".p.xyf-tmp-x" + dead + "-abcdef"};
    for (const std::string& name : strangers) test::WriteFile(dir / name, "keep");

    // Clean up again and again while a live writer works: every one of its writes must succeed.
    const pid_t live = startWriter(50);
    ASSERT_GT(live, 0);
    int removed = 0, sawLiveTemp = 0, status = 0;
    // WNOHANG returns 0 while the writer runs, and the call that ends the loop also fills in its
    // status.
    while (::waitpid(live, &status, WNOHANG) == 0) {
        // Looks just before the clean-up, so that a pass cannot come from never having had a live
        // temporary file around.
        sawLiveTemp += tempsOf(live) > 0;
        removed += RemoveStaleTempFiles(dir.Path());
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a running writer's temporary file was removed";
    EXPECT_GT(sawLiveTemp, 0) << "the live writer's file never met a clean-up";
    // Exactly the three leftovers: a removed stranger or live file would raise the sum.
    EXPECT_EQ(removed, 3);
    std::set<std::string> expected(strangers.begin(), strangers.end());
    expected.insert("profile.dat");
    EXPECT_EQ(Entries(dir.Path()), expected);
    const std::string final = ReadWholeFile(path);
    EXPECT_TRUE(final == contentA || final == contentB) << "the file is not one whole version";
}

}  // namespace
}  // namespace xyf
