#pragma once
// A private X server for tests that need a display.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace xyf::test {

// Xvfb on a display number of its own choosing, stopped by its process id.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int p[2];
        if (pipe(p) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(p[1], 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(p[1]);
        char buf[32] = {};
        std::string number;
        ssize_t n = 0;
        while (number.find('\n') == std::string::npos && (n = read(p[0], buf, sizeof buf)) > 0)
            number.append(buf, static_cast<std::size_t>(n));
        close(p[0]);
        if (number.find('\n') != std::string::npos) name_ = ":" + number.substr(0, number.find('\n'));
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace xyf::test
