/*
 * Checks how far LowerTabHostPriority lowers a process, from several starting nice values. Each
 * measurement runs in a forked child that reports through a pipe, because an ordinary process may
 * not raise its priority again and the test process must keep its own.
 */
#include "app/HostPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xyf {
namespace {

// The nice value a child that starts at `start` has after lowering its priority (-1 on failure).
int NiceAfterLowering(int start) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Outside the nice range of -20 to 19, so a child whose setup or lowering failed sends a
        // value that matches no case.
        int nice = -100;
        if (setpriority(PRIO_PROCESS, 0, start) == 0 && LowerTabHostPriority()) nice = getpriority(PRIO_PROCESS, 0);
        const bool written = write(fds[1], &nice, sizeof nice) == static_cast<ssize_t>(sizeof nice);
        _exit(written ? 0 : 1);
    }
    // With the parent's write end closed, read returns at once if the child dies without writing,
    // instead of blocking forever.
    close(fds[1]);
    int nice = -100;
    const bool read = ::read(fds[0], &nice, sizeof nice) == static_cast<ssize_t>(sizeof nice);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return read ? nice : -1;
}

TEST(HostPriority, ATabHostRunsLowerThanTheShellAndNeverHigherThanItStarted) {
    const int shell = getpriority(PRIO_PROCESS, 0);
    ASSERT_LE(shell, 19 - kTabHostNiceStep) << "the tests run at a low priority already";
    const struct {
        int start, expected;
    } cases[] = {
        {shell, shell + kTabHostNiceStep},
        {19 - kTabHostNiceStep / 2, 19},  // as low as it goes
        {19, 19},
    };
    for (const auto& c : cases) EXPECT_EQ(NiceAfterLowering(c.start), c.expected) << c.start;
}

}  // namespace
}  // namespace xyf
