#pragma once
// Runs socket_holder: the shell's side of browser controls' plugs, in a process of its own.
#include <fcntl.h>
#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace xyf::test {

class SocketHolder {
public:
    explicit SocketHolder(const char* program) {
        char* argv[] = {const_cast<char*>(program), nullptr};
        if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_,
                                      &input_, nullptr, nullptr, nullptr))
            return;
        // Web and network processes must not keep the holder's input open: it ends when that does.
        fcntl(input_, F_SETFD, FD_CLOEXEC);
    }
    ~SocketHolder() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    SocketHolder(const SocketHolder&) = delete;
    SocketHolder& operator=(const SocketHolder&) = delete;

    bool Running() const { return input_ >= 0; }

    // Embeds the plug in a socket of a new window at the screen's corner; the window goes when
    // the plug does.
    bool Embed(unsigned long plugId) {
        const std::string line = std::to_string(plugId) + "\n";
        return input_ >= 0 && write(input_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }

private:
    GPid pid_ = 0;
    int input_ = -1;
};

}  // namespace xyf::test
