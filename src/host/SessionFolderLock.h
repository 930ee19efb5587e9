#pragma once
#include <string>

namespace xyf {

// One tab host at a time keeps its website data in an account's folder: the first takes this
// lock (a lock file in the folder, held while the process lives), a second host of the same
// account gets none and runs in an empty session instead, so two browsers never write one store.
class SessionFolderLock {
public:
    SessionFolderLock() = default;
    // Takes the folder's lock without waiting; Held() says whether it was got. A folder that is
    // missing, is no private folder of this user, or whose lock another process holds gives none.
    explicit SessionFolderLock(const std::string& folder);
    ~SessionFolderLock();
    SessionFolderLock(SessionFolderLock&& other) noexcept;
    SessionFolderLock& operator=(SessionFolderLock&& other) noexcept;
    SessionFolderLock(const SessionFolderLock&) = delete;
    SessionFolderLock& operator=(const SessionFolderLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace xyf
