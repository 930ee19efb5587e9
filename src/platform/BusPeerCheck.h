#pragma once
#include <optional>
#include <string>
#include <sys/types.h>

namespace xyf {

// Who may speak on the bus: a peer of this user (SO_PEERCRED) and, when an executable is
// expected, a process running that same file (/proc/PID/exe).
class BusPeerCheck {
public:
    // Any executable of this user.
    BusPeerCheck() = default;
    // Only this executable; none when the file cannot be looked at.
    static std::optional<BusPeerCheck> ForExecutable(const std::string& path);

    // Checks the peer of a connected socket; fills its process id when it passes.
    bool Allowed(int fd, pid_t& pid) const;
    // Only the user: what a client asks of the hub it connects to.
    static bool SameUser(int fd, pid_t& pid);

private:
    bool checkExe_ = false;
    dev_t exeDev_ = 0;
    ino_t exeIno_ = 0;
};

}  // namespace xyf
