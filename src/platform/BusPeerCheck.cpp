/*
 * Decides from the kernel's credentials for a socket's peer whether that process may use the bus.
 * ForExecutable records a file's device and inode numbers, and Allowed compares the peer's running
 * image with them; SameUser stops after the user check.
 */
#include "platform/BusPeerCheck.h"

#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xyf {
namespace {

bool SameFile(const char* path, dev_t dev, ino_t ino) {
    struct stat st {};
    // stat follows /proc/PID/exe to the running image, even when its file was deleted.
    return ::stat(path, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

bool PeerOfThisUser(int fd, ucred& cred) {
    socklen_t len = sizeof cred;
    // The kernel reports the ids in effect when the peer called connect or listen, not its present
    // ones.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

}  // namespace

std::optional<BusPeerCheck> BusPeerCheck::ForExecutable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    BusPeerCheck check;
    check.checkExe_ = true;
    check.exeDev_ = st.st_dev;
    check.exeIno_ = st.st_ino;
    return check;
}

bool BusPeerCheck::Allowed(int fd, pid_t& pid) const {
    ucred cred {};
    if (!PeerOfThisUser(fd, cred)) return false;
    pid = cred.pid;
    if (!checkExe_) return true;
    // The link is resolved on each call, so a peer that has exited by then fails the check.
    std::string exe = "/proc/" + std::to_string(cred.pid) + "/exe";
    return SameFile(exe.c_str(), exeDev_, exeIno_);
}

bool BusPeerCheck::SameUser(int fd, pid_t& pid) {
    ucred cred {};
    if (!PeerOfThisUser(fd, cred)) return false;
    pid = cred.pid;
    return true;
}

}  // namespace xyf
