#include "platform/HostLauncher.h"

#include "platform/ProcessSpawn.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace xyf {
namespace {

// One program per message: its argument words, each ending in a zero byte.
constexpr std::size_t kMaxMessage = 64 * 1024;

HostLauncher* g_launcher = nullptr;

// The words of a message; empty when it is not zero-terminated words.
std::vector<char*> SplitMessage(char* data, std::size_t size) {
    std::vector<char*> words;
    if (size == 0 || data[size - 1] != '\0') return words;
    for (std::size_t at = 0; at < size; at += std::strlen(data + at) + 1) words.push_back(data + at);
    words.push_back(nullptr);
    return words;
}

void NoteChildEnded(int) {}

}  // namespace

std::unique_ptr<HostLauncher> HostLauncher::Start(const std::vector<std::string>& argv,
                                                  const std::vector<std::string>& environment) {
    if (argv.empty()) return nullptr;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    std::vector<char*> words = NullTerminatedWords(argv);
    std::vector<char*> env = NullTerminatedWords(environment);
    GError* failure = nullptr;
    GPid pid = 0;
    // Standard input is the launcher's end of the pair; the child gets it without close-on-exec.
    const bool started = g_spawn_async_with_fds(nullptr, words.data(), environment.empty() ? nullptr : env.data(),
                                                G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, ends[1], -1, -1,
                                                &failure);
    close(ends[1]);
    if (!started) {
        std::fprintf(stderr, "Cannot start the host launcher: %s\n", failure ? failure->message : "unknown error");
        g_clear_error(&failure);
        close(ends[0]);
        return nullptr;
    }
    g_child_watch_add(pid, [](GPid ended, gint, gpointer) { g_spawn_close_pid(ended); }, nullptr);
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<HostLauncher>(new HostLauncher(ends[0], pid));
}

HostLauncher::~HostLauncher() {
    if (g_launcher == this) g_launcher = nullptr;
    close(socket_);
}

bool HostLauncher::Launch(const std::vector<std::string>& argv) {
    std::string message;
    for (const std::string& word : argv) {
        if (word.find('\0') != std::string::npos) return false;
        message += word;
        message += '\0';
    }
    if (argv.empty() || message.size() > kMaxMessage) return false;
    const ssize_t sent = send(socket_, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent == static_cast<ssize_t>(message.size());
}

int RunHostLauncher(int fd) {
    // Its own session, and so its own processor group, which every host it starts shares.
    setsid();
    // The kernel reaps the hosts; a started program gets the default back when it runs.
    struct sigaction reap {};
    reap.sa_handler = NoteChildEnded;
    reap.sa_flags = SA_NOCLDWAIT | SA_RESTART;
    sigaction(SIGCHLD, &reap, nullptr);
    const int channel = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (channel < 0) return 1;
    close(fd);
    // The hosts read nothing: their standard input is empty, not the launcher's socket.
    const int empty = open("/dev/null", O_RDONLY);
    if (empty > STDIN_FILENO) dup2(empty, STDIN_FILENO), close(empty);
    std::vector<char> buffer(kMaxMessage);
    for (;;) {
        const ssize_t n = recv(channel, buffer.data(), buffer.size(), MSG_TRUNC);
        if (n == 0) return 0;  // the shell is gone
        if (n < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (static_cast<std::size_t>(n) > buffer.size()) continue;
        std::vector<char*> words = SplitMessage(buffer.data(), static_cast<std::size_t>(n));
        if (words.size() < 2) continue;
        pid_t child = 0;
        if (const int error = posix_spawn(&child, words[0], nullptr, nullptr, words.data(), environ))
            std::fprintf(stderr, "Cannot start a tab host: %s\n", std::strerror(error));
    }
}

void UseHostLauncher(HostLauncher* launcher) { g_launcher = launcher; }

bool SpawnTabHost(const std::vector<std::string>& argv, std::string* error) {
    // What the launcher could not report back: a program that is not there.
    if (g_launcher && !argv.empty() && access(argv[0].c_str(), X_OK) == 0 && g_launcher->Launch(argv)) return true;
    return SpawnDetached(argv, error);
}

}  // namespace xyf
