#pragma once
// The real program under a private Xvfb against the demo site, run from a private copy of its
// folder: what the benchmarks of the running shell share.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace xyf::bench {

namespace fs = std::filesystem;

enum class Session { Ours, Own };

inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd,
                   Session session = Session::Ours) {
    pid_t pid = fork();
    if (pid == 0) {
        if (session == Session::Own) setsid();
        if (outFd >= 0) dup2(outFd, 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        if (outFd < 0) dup2(null, 1);
        std::vector<char*> a, e;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
        e.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    return pid;
}

// Reads lines from a pipe until one satisfies `done`; false at end of file.
template <class F>
bool ReadUntil(FILE* f, F done) {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f))
        if (done(std::string(buf))) return true;
    return false;
}

struct Fixture {
    std::string display, site, folder;
    pid_t xvfb = -1, demo = -1;

    // The display server and the site run in sessions of their own, as on a desktop (a display
    // manager's X server, a site elsewhere). In the program's session the kernel's per-session
    // processor groups would put them in one group with the program and its games, and starve
    // the display server every window draws through.
    Fixture() {
        int p[2];
        if (pipe(p) != 0) std::abort();
        xvfb = Spawn({XYF_XVFB, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"}, {}, p[1], Session::Own);
        close(p[1]);
        FILE* f = fdopen(p[0], "r");
        ReadUntil(f, [&](const std::string& l) { display = ":" + l.substr(0, l.find('\n')); return true; });
        fclose(f);
        if (pipe(p) != 0) std::abort();
        demo = Spawn({XYF_PYTHON, XYF_DEMOSITE, "--port", "0"}, {"PATH=/usr/bin:/bin"}, p[1], Session::Own);
        close(p[1]);
        f = fdopen(p[0], "r");
        ReadUntil(f, [&](const std::string& l) {
            if (l.rfind("PORT ", 0) != 0) return false;
            site = "http://127.0.0.1:" + l.substr(5, l.find('\n') - 5) + "/";
            return true;
        });
        // The demo site keeps writing nothing more; its pipe can close.
        fclose(f);
        folder = fs::temp_directory_path() / ("xyf-shell-bench-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path bin = XYF_BINARY;
        fs::copy_file(bin, fs::path(folder) / "xingyoufang");
        for (const char* sub : {"skin", "webext"})
            fs::copy(bin.parent_path() / sub, fs::path(folder) / sub, fs::copy_options::recursive);
    }

    ~Fixture() {
        if (xvfb > 0) kill(xvfb, SIGTERM), waitpid(xvfb, nullptr, 0);
        if (demo > 0) kill(demo, SIGTERM), waitpid(demo, nullptr, 0);
        fs::remove_all(folder);
    }

    // A fresh settings file and runtime folder, so every start is a first start. No spare tab
    // host: what is measured is the shell and its tabs.
    std::vector<std::string> FreshEnv(int run) {
        std::ofstream(fs::path(folder) / "xingyoufang.ini")
            << "[General]\r\nHomeSite=" << site << "\r\nSpareTabHost=0\r\n[Window]\r\nLeft=0\r\nTop=0\r\nWidth=800\r\nHeight=600\r\nState=0\r\n";
        fs::path runtime = fs::path(folder) / ("rt" + std::to_string(run));
        fs::create_directories(runtime);
        chmod(runtime.c_str(), 0700);
        return {"DISPLAY=" + display, "GDK_BACKEND=x11", "NO_AT_BRIDGE=1", "XDG_RUNTIME_DIR=" + runtime.string(),
                "XYF_E2E_REPORT=1", "HOME=" + folder, "PATH=/usr/bin:/bin"};
    }
};

inline Fixture& TheFixture() {
    static Fixture f;
    return f;
}

}  // namespace xyf::bench
