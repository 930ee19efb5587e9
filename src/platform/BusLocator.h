#pragma once
#include "platform/Bus.h"

#include <chrono>
#include <memory>
#include <string>

namespace xyf {

// Where the shell of one home site listens: a socket and its lock file in a private folder.
struct BusPaths {
    std::string folder;
    std::string socket;
    std::string lock;
};

// The folder is $XDG_RUNTIME_DIR/xingyoufang, or /tmp/xingyoufang-UID when there is no usable
// runtime folder or it is too deep for a socket address; it is created with mode 0700 and must be a real folder of this user that
// nobody else can enter. Throws Error otherwise.
BusPaths BusPathsFor(const std::string& homeSite);

// Connects to a running shell and checks that it gives the identity reply within the timeout.
std::unique_ptr<Bus> FindRunningShell(const BusPaths& paths, GMainContext* context, BusOptions options,
                                      std::chrono::milliseconds identifyTimeout);

// The listening side of a shell: holds the lock while it lives, removes its socket at the end.
class ShellClaim {
public:
    ShellClaim(BusPaths paths, int lockFd, int listenFd) : paths_(std::move(paths)), lockFd_(lockFd), listenFd_(listenFd) {}
    ~ShellClaim();
    ShellClaim(const ShellClaim&) = delete;
    ShellClaim& operator=(const ShellClaim&) = delete;

    // The listening socket, handed over once to Bus::Serve.
    int TakeListenFd();
    const BusPaths& Paths() const { return paths_; }

private:
    BusPaths paths_;
    int lockFd_;
    int listenFd_;
};

struct ShellSearch {
    std::unique_ptr<Bus> client;       // a running shell answered
    std::unique_ptr<ShellClaim> claim; // or: this process is to become the shell
};

// Finds the running shell or claims the shell's place. A socket nobody answers on is replaced;
// of several processes starting at once exactly one claims it, the others find it. Throws Error
// when a shell holds the place but does not answer before the deadline.
ShellSearch FindOrClaimShell(const BusPaths& paths, GMainContext* context, BusOptions options,
                             std::chrono::milliseconds identifyTimeout = std::chrono::milliseconds(2000),
                             std::chrono::milliseconds deadline = std::chrono::milliseconds(10000));

}  // namespace xyf
