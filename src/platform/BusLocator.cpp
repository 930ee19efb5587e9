#include "platform/BusLocator.h"

#include "platform/Error.h"
#include "protocol/Messages.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace xyf {
namespace {

// A folder only this user can enter: created 0700 when missing, never followed through a link.
bool PrivateFolder(const std::string& path, bool create) {
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

std::string NameFor(const std::string& homeSite) {
    gchar* sum = g_compute_checksum_for_string(G_CHECKSUM_SHA256, homeSite.c_str(), -1);
    std::string name(sum, 24);
    g_free(sum);
    return name;
}

}  // namespace

BusPaths BusPathsFor(const std::string& homeSite) {
    const std::string name = "/" + NameFor(homeSite) + ".sock";
    auto fits = [&](const std::string& folder) { return folder.size() + name.size() < sizeof(sockaddr_un::sun_path); };
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A runtime folder too deep for a socket address falls back like a missing one; every process
    // of this user decides the same way, so they still meet.
    if (runtime && *runtime == '/' && PrivateFolder(runtime, false) && fits(std::string(runtime) + "/xingyoufang")) {
        folder = std::string(runtime) + "/xingyoufang";
    } else {
        folder = "/tmp/xingyoufang-" + std::to_string(::geteuid());
    }
    if (!PrivateFolder(folder, true))
        throw Error(FormatText("The folder \"%s\" is not a private folder of this user.", {folder}));
    std::string base = folder + "/" + NameFor(homeSite);
    return BusPaths{folder, base + ".sock", base + ".lock"};
}

std::unique_ptr<Bus> FindRunningShell(const BusPaths& paths, GMainContext* context, BusOptions options,
                                      std::chrono::milliseconds identifyTimeout) {
    options.sendTimeout = identifyTimeout;
    auto bus = Bus::Connect(paths.socket, context, options);
    if (!bus) return nullptr;
    WindowHandle shell = bus->ShellWindow();
    if (!shell || bus->Send(shell, WM_SHELL_IDENTIFY, 0, 0) != SHELL_IDENTITY_REPLY) return nullptr;
    return bus;
}

ShellClaim::~ShellClaim() {
    // The socket goes while the lock is still held, so no new shell's socket is removed.
    ::unlink(paths_.socket.c_str());
    if (listenFd_ >= 0) ::close(listenFd_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

int ShellClaim::TakeListenFd() {
    int fd = listenFd_;
    listenFd_ = -1;
    return fd;
}

ShellSearch FindOrClaimShell(const BusPaths& paths, GMainContext* context, BusOptions options,
                             std::chrono::milliseconds identifyTimeout, std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        ShellSearch found;
        found.client = FindRunningShell(paths, context, options, identifyTimeout);
        if (found.client) return found;

        int lockFd = ::open(paths.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd < 0) throw Error(FormatText("Cannot create file \"%s\". %s", {paths.lock, std::strerror(errno)}));
        if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
            // No live shell holds the lock: whatever socket is there is stale.
            ::unlink(paths.socket.c_str());
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr {};
            addr.sun_family = AF_UNIX;
            std::memcpy(addr.sun_path, paths.socket.c_str(), paths.socket.size() + 1);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
                std::string why = std::strerror(errno);
                if (fd >= 0) ::close(fd);
                ::close(lockFd);
                throw Error(FormatText("Cannot listen on \"%s\". %s", {paths.socket, why}));
            }
            ::chmod(paths.socket.c_str(), 0600);
            found.claim = std::make_unique<ShellClaim>(paths, lockFd, fd);
            return found;
        }
        ::close(lockFd);
        // Another process holds the place: it is starting, or it is a shell that does not answer.
        if (std::chrono::steady_clock::now() >= end)
            throw Error("Another instance holds the shell's place but does not answer.");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace xyf
