#pragma once
#include <memory>
#include <string>
#include <vector>

namespace xyf {

// The argument that makes the program a host launcher.
inline constexpr const char* kHostLauncherArgument = "--host-launcher";

// Starts tab hosts from a small process in a session of its own. The kernel shares the
// processors out by session first, so every game then sits in one group and the shell's window
// keeps its own share however many games start at once; a host the shell started itself would
// share the shell's group with all the others.
class HostLauncher {
public:
    // Runs `argv` (the program with kHostLauncherArgument) with one end of a socket pair as its
    // standard input, in the given environment (this process's when empty); nothing when it
    // could not start. The launcher ends when this object goes.
    static std::unique_ptr<HostLauncher> Start(const std::vector<std::string>& argv,
                                               const std::vector<std::string>& environment = {});
    ~HostLauncher();
    HostLauncher(const HostLauncher&) = delete;
    HostLauncher& operator=(const HostLauncher&) = delete;

    // Hands it a program to start, without waiting for it; false when the launcher is gone or
    // cannot take more just now.
    bool Launch(const std::vector<std::string>& argv);
    int Pid() const { return pid_; }

private:
    HostLauncher(int socket, int pid) : socket_(socket), pid_(pid) {}
    int socket_;
    int pid_;
};

// The launcher's side, over the socket on `fd`: starts every program it is handed, in a session
// of its own, until the socket closes. Its exit code.
int RunHostLauncher(int fd);

// The launcher this process starts its tab hosts through, or none.
void UseHostLauncher(HostLauncher* launcher);
// Starts a tab host through that launcher, or directly when there is none or it is gone. False,
// with the reason in *error when asked for, when it could not start.
bool SpawnTabHost(const std::vector<std::string>& argv, std::string* error = nullptr);

}  // namespace xyf
