/*
 * Opens a lock file inside a checked private folder and holds an flock on it through one
 * descriptor, which moves with the object; -1 means no lock.
 */
#include "host/SessionFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace xyf {

SessionFolderLock::SessionFolderLock(const std::string& folder) {
    struct stat st {};
    // The shell makes the folder 0700; anything else (a link, another owner) is not ours to use.
    if (folder.empty() || lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0)
        return;
    const std::string path = folder + "/lock";
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and holding the
    // lock on; O_NOFOLLOW refuses a "lock" that is a symbolic link.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

SessionFolderLock::~SessionFolderLock() {
    if (fd_ >= 0) close(fd_);
}

SessionFolderLock::SessionFolderLock(SessionFolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SessionFolderLock& SessionFolderLock::operator=(SessionFolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace xyf
