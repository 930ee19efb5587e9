// The browser control end to end. A test shell (this process) embeds real tab-host processes
// with GtkSocket under a private Xvfb, answers their registrations, sends them shell commands
// and watches what they report and what the demo site saw.
#include <gtest/gtest.h>
// X11 headers come after GoogleTest: they define None and Bool.
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtkx.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FixtureLink.h"
#include "host/BusHostChannel.h"
#include "host/BrowserControl.h"
#include "platform/Bus.h"
#include "platform/GtkSetup.h"
#include "platform/ProgramPaths.h"
#include "protocol/Messages.h"
#include "shell/tabs/ShellProtocol.h"

namespace xyf {
namespace {

// A string GLib allocated, copied and freed.
std::string TakeGString(gchar* text) {
    // GLib functions such as g_dir_make_tmp return null on failure, and a std::string must not be
    // built from null, so null becomes an empty text. g_free accepts null.
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

using fixture::Escape;
using fixture::Unescape;
using Clock = std::chrono::steady_clock;

// One line received from a host, cut at its blanks: the first word is the kind, the second the
// plug, the rest the arguments. "result 77 0 1" becomes kind "result", plug "77" and args "0" and
// "1". The "eof" event that Read makes itself has an empty plug and no arguments.
struct Event {
    std::string kind;
    std::string plug;
    std::vector<std::string> args;  // unescaped
};

// One entry of the demo site's login log, as Logins cuts it at the tabs. Two entries with
// different sid values belong to different sessions, which the duplicate test relies on.
struct Login {
    std::string game, user, sid;
};

// ---- processes of the environment ----

GPid Spawn(const std::vector<std::string>& argv, int* stdoutFd = nullptr, bool reap = false) {
    // The array borrows the characters of argv's strings and must end with a null pointer, as exec
    // expects. The const_cast is needed only for GLib's signature; argv has to outlive the call.
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    // With G_SPAWN_DO_NOT_REAP_CHILD the ended child stays a zombie until waitpid collects it,
    // which Stop and ExitStatus depend on. When reap is set GLib collects the process, and waitpid
    // on its pid would find no child.
    const auto flags = static_cast<GSpawnFlags>(reap ? G_SPAWN_SEARCH_PATH : (G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH));
    if (!g_spawn_async_with_pipes(nullptr, raw.data(), nullptr, flags, nullptr, nullptr, &pid, nullptr, stdoutFd,
                                  nullptr, &error)) {
        // The failure is recorded without ending the test, and pid stays 0, a value Stop ignores.
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << error->message;
        g_clear_error(&error);
    }
    return pid;
}

// Asks the process to end with SIGTERM, looks for its end 100 times at 50 ms intervals, about five
// seconds, and then uses SIGKILL. The pid is set to 0 through the reference, so a second call does
// nothing and cannot signal a process that was given the same number later.
void Stop(GPid& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            return;
        }
        g_usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

std::string ReadLineFrom(int fd) {
    // Reads byte by byte so that nothing after the newline is consumed: the environment reads two
    // lines from the same pipe with two calls, and a larger read could swallow the second. End of
    // stream ends the line too, so a process that dies silently gives an empty text.
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// ---- the test shell ----

class Shell {
public:
    // A registered plug and the window that embeds it. The launch text is empty for a window
    // opened by a page. DestroyTabWindow leaves both widget pointers null while the entry stays,
    // so the tab's host can still be asked about afterwards.
    struct Tab {
        std::string plug;
        std::string launch;
        GtkWidget* window = nullptr;
        GtkWidget* socket = nullptr;
        int host = -1;  // index into hosts_
    };

    void Start() {
        socketDir_ = TakeGString(g_dir_make_tmp("xyf-e2e-XXXXXX", nullptr));
        socketPath_ = socketDir_ + "/shell.sock";
        listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and at most size - 1 bytes are copied, so the path stays
        // terminated.
        std::strncpy(address.sun_path, socketPath_.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(0, bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address));
        ASSERT_EQ(0, listen(listenFd_, 16));
        // The watch hangs on the default main context: a connecting host is accepted only while
        // something iterates that context, such as WaitFor. The unary plus turns the lambda into
        // the plain function pointer GLib takes, and the shell itself travels as user data.
        g_unix_fd_add(listenFd_, G_IO_IN, +[](gint, GIOCondition, gpointer self) -> gboolean {
            static_cast<Shell*>(self)->Accept();
            return G_SOURCE_CONTINUE;
        }, this);
    }

    // Ends one test and leaves the listening socket in place, so the next test can use the same
    // shell. Windows, connections, processes, events and replies all go, which also makes earlier
    // plugs, marks and pointers into events_ meaningless. fillSiteAnswer is left as it is; a test
    // that changes it has to set it back.
    void Finish() {
        for (auto& [plug, tab] : tabs_)
            if (tab.window) gtk_widget_destroy(tab.window);
        tabs_.clear();
        for (Host& host : hosts_) {
            // The source has to go before its descriptor is closed, or the main loop would poll a
            // closed or reused number. After an end of stream watch is already 0, because the
            // source removed itself.
            if (host.watch) g_source_remove(host.watch);
            // Link has no destructor that closes its descriptor, so this has to happen here,
            // before the entry is dropped.
            close(host.link->Fd());
            if (host.pid > 0) Stop(host.pid);
        }
        hosts_.clear();
        for (GPid& pid : launched_) Stop(pid);
        launched_.clear();
        events_.clear();
        replies_.clear();
    }

    void Close() {
        Finish();
        if (listenFd_ >= 0) close(listenFd_);
        // The socket's file goes first, since rmdir removes only an empty directory.
        unlink(socketPath_.c_str());
        rmdir(socketDir_.c_str());
    }

    // A tab host as the side bar starts one: container, location[, user].
    void Launch(const std::string& location, const std::string& user = "") {
        std::vector<std::string> argv = {ProgramFolder() + "xyf_host_fixture", "4242", location};
        if (!user.empty()) argv.push_back(user);
        // The variable is set in this process and inherited by the child, which is how the host
        // learns the path of the socket to connect to. It must be set before the spawn.
        g_setenv("XYF_FIXTURE_SOCKET", socketPath_.c_str(), TRUE);
        // The pid is kept so that ExitStatus can collect the process and Finish can stop it.
        // Accept also compares against this list to tell launched hosts from others.
        launched_.push_back(Spawn(argv));
    }

    // The registration reply the shell gives for a launch text (default: the launch text).
    void ReplyTo(const std::string& launch, const std::string& reply) { replies_[launch] = reply; }

    // Runs the main loop until the condition holds or the time is up. The condition may run the
    // loop itself: several tests pass one that calls Eval, which waits in here again. The deadline
    // is looked at only between iterations, so a slow condition can exceed it.
    bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        // The blocking iteration below returns only when some source is ready. This tick wakes it
        // every 50 ms, so the deadline is noticed and conditions that no source announces, such as
        // the site's login log, are asked again.
        guint tick = g_timeout_add(50, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        bool ok = done();
        while (!ok && Clock::now() < deadline) {
            g_main_context_iteration(nullptr, TRUE);
            ok = done();
        }
        g_source_remove(tick);
        return ok;
    }

    // The condition never holds, so the loop runs for the whole time. Tests use this to let things
    // settle, or to give an unwanted event the time to show up before they check that it did not.
    void Pump(int ms) { WaitFor([] { return false; }, ms); }

    // The first matching event at or after from; an empty plug or match accepts anything. The
    // pointer goes into events_ and may dangle as soon as another event is appended, so it must
    // not be kept while the main loop runs.
    const Event* Find(const std::string& kind, const std::string& plug = "",
                      const std::function<bool(const Event&)>& match = nullptr, std::size_t from = 0) const {
        for (std::size_t i = from; i < events_.size(); ++i) {
            const Event& e = events_[i];
            if (e.kind == kind && (plug.empty() || e.plug == plug) && (!match || match(e))) return &e;
        }
        return nullptr;
    }

    // Copies in order of arrival, so back() is the latest one. Unlike the pointer from Find, they
    // stay valid while the loop runs and after Finish.
    std::vector<Event> All(const std::string& kind, const std::string& plug = "") const {
        std::vector<Event> out;
        for (const Event& e : events_)
            if (e.kind == kind && (plug.empty() || e.plug == plug)) out.push_back(e);
        return out;
    }

    // The index the next event will get. Taken before a step and passed as from, it keeps events
    // of earlier steps from satisfying the wait: an old "loaded" would otherwise pass for the
    // reload being tested.
    std::size_t Mark() const { return events_.size(); }

    // Waits for a kind of event and answers it; fails the test when it does not come.
    Event Expect(const std::string& kind, const std::string& plug = "",
                 const std::function<bool(const Event&)>& match = nullptr, std::size_t from = 0, int ms = 20000) {
        const Event* found = nullptr;
        // The search starts again at from after each iteration, because the vector may have moved.
        // No iteration lies between the last successful search and the copy below, so the pointer
        // is still good there.
        WaitFor([&] { return (found = Find(kind, plug, match, from)) != nullptr; }, ms);
        // After a timeout the caller gets an empty event and goes on: its plug is empty and it has
        // no arguments. That is why Command and Eval check the number of arguments before reading
        // them.
        if (!found) {
            ADD_FAILURE() << "no \"" << kind << "\" event for plug " << plug;
            return {};
        }
        return *found;
    }

    // The plug of the next tab that registers after mark.
    std::string NextTab(std::size_t mark) { return Expect("register", "", nullptr, mark).plug; }

    // Waits until the tab has loaded a page whose address contains the text.
    void ExpectLoaded(const std::string& plug, const std::string& part, std::size_t from = 0) {
        // Without a mark, a load that happened before the call satisfies the wait as well; a test
        // that wants a new load has to pass one.
        Expect("loaded", plug, [&](const Event& e) { return e.args[0].find(part) != std::string::npos; }, from);
    }

    // False for a plug that never registered, or when the write fails. The caller may drop the
    // result, as the missing answer then shows up as a timeout in Expect.
    bool Send(const std::string& plug, const std::string& line) {
        auto it = tabs_.find(plug);
        if (it == tabs_.end() || it->second.host < 0) return false;
        return hosts_[it->second.host].link->Send(line);
    }

    // Sends a shell command to the tab's host and waits for its numeric answer. With plug 77,
    // wParam 0 and code 9 the line is "cmd 77 0 9". When no answer comes the result is -1, so a
    // hang cannot pass for the ordinary answer 0.
    std::int64_t Command(const std::string& plug, std::uint64_t wParam, std::int64_t code) {
        // Results carry no number that ties them to a command, so the mark is what keeps an
        // earlier result of the same tab from being taken.
        const std::size_t mark = Mark();
        Send(plug, "cmd " + plug + " " + std::to_string(wParam) + " " + std::to_string(code));
        const Event e = Expect("result", plug, nullptr, mark);
        return e.args.size() == 2 ? std::stoll(e.args[1]) : -1;
    }

    // Runs a probe script in the page (the page's own world) and gives its answer as text.
    std::string Eval(const std::string& plug, const std::string& script) {
        // Each script gets a fresh number and the answer is matched by it, so no mark is needed: a
        // late answer to an earlier script that timed out is passed over.
        const std::string id = std::to_string(++evalId_);
        // The script has to stay one word of the line: Escape turns "a b" into a\sb, and the same
        // for line breaks and backslashes.
        Send(plug, "eval " + plug + " " + id + " " + Escape(script));
        const Event e = Expect("evalresult", plug, [&](const Event& ev) { return ev.args[0] == id; });
        // "!none" stands for a missing answer and so differs from a script that returned an empty
        // text.
        return e.args.size() == 2 ? e.args[1] : "!none";
    }

    // Null for an unknown plug. Map entries do not move when others are added, so the pointer
    // stays usable until Finish clears the map.
    const Tab* TabOf(const std::string& plug) const {
        auto it = tabs_.find(plug);
        return it == tabs_.end() ? nullptr : &it->second;
    }

    pid_t HostPid(const std::string& plug) const {
        const Tab* tab = TabOf(plug);
        return tab && tab->host >= 0 ? hosts_[tab->host].pid : 0;
    }

    // The exit status of a tab's host process that this process started; -1 when it does not
    // end within the time.
    int ExitStatus(const std::string& plug, int ms = 10000) {
        const Tab* tab = TabOf(plug);
        if (!tab || tab->host < 0) return -1;
        // The peer's pid is used here, as pid is 0 for hosts that were launched from this process.
        const pid_t pid = hosts_[tab->host].peer;
        // Only launched processes are children of this one, and waitpid gives a status only for
        // children; for any other host the loop finds no match and the result is -1.
        for (GPid& started : launched_) {
            if (started != pid) continue;
            int status = -1;
            const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
            while (Clock::now() < deadline) {
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    // The process has been collected, so its number may be given to another one.
                    // The zero makes Stop skip it in Finish.
                    started = 0;
                    // This is the raw wait status: 0 means both that the exit code was 0 and that
                    // no signal ended the process.
                    return status;
                }
                // The loop keeps running between the looks, so whatever the ending host still
                // sends is read and answered.
                Pump(50);
            }
        }
        return -1;
    }

    // The shell's side of the embedding goes away, as when the shell ends without closing.
    void DestroyTabWindow(const std::string& plug) {
        auto it = tabs_.find(plug);
        if (it == tabs_.end() || !it->second.window) return;
        gtk_widget_destroy(it->second.window);
        // Destroying the window took the socket inside it along. Both pointers are cleared so that
        // Finish does not destroy the window a second time.
        it->second.window = nullptr;
        it->second.socket = nullptr;
    }

    // The answer to a host's question whether a password without a site may be filled.
    bool fillSiteAnswer = true;

    // The flag is set by Read when the connection ends, which needs the main loop. A test that
    // expects the end therefore asks inside WaitFor.
    bool HostGone(const std::string& plug) const {
        const Tab* tab = TabOf(plug);
        return tab && tab->host >= 0 && hosts_[tab->host].eof;
    }

private:
    // One connected process, which may hold several tabs. Entries are only appended until Finish
    // clears them, even after the connection ended, so the index stored in Tab::host keeps its
    // meaning.
    struct Host {
        std::unique_ptr<fixture::Link> link;
        GPid pid = 0;     // a process this one did not start itself, stopped at the end
        pid_t peer = 0;   // the process at the other end
        guint watch = 0;
        bool eof = false;
    };

    void Accept() {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        Host host;
        host.link = std::make_unique<fixture::Link>(fd);
        ucred peer{};
        socklen_t size = sizeof peer;
        // The kernel names the process at the other end of a Unix socket, so a host need not tell
        // its pid. If the query fails both numbers stay 0, and the host is neither stopped nor
        // matched by them.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) host.pid = host.peer = peer.pid;
        // Launched hosts are reaped through launched_; only a process this one did not start
        // itself (a duplicate) is stopped through its connection at the end.
        for (GPid started : launched_)
            if (started == host.pid) host.pid = 0;
        hosts_.push_back(std::move(host));
        const std::size_t index = hosts_.size() - 1;
        // The callback is given the descriptor and the shell, not the address of the entry: hosts_
        // may move its elements when another host connects.
        hosts_[index].watch = g_unix_fd_add(fd, G_IO_IN, +[](gint fd, GIOCondition, gpointer self) -> gboolean {
            return static_cast<Shell*>(self)->Read(fd);
        }, this);
    }

    gboolean Read(int fd) {
        std::size_t index = 0;
        while (index < hosts_.size() && hosts_[index].link->Fd() != fd) ++index;
        if (index == hosts_.size()) return G_SOURCE_REMOVE;
        Host& host = hosts_[index];
        // False means end of stream or a read error; nothing to read counts as success. Text after
        // the last newline is dropped with the connection.
        if (!host.link->Fill(false)) {
            host.eof = true;
            // Returning G_SOURCE_REMOVE destroys the source, so its number is cleared for Finish,
            // where removing it again would make GLib complain.
            host.watch = 0;
            events_.push_back({"eof", "", {}});
            return G_SOURCE_REMOVE;
        }
        // One read may bring several lines or only part of one. All complete lines are handled
        // now, and the rest waits in the link for the next read.
        while (auto line = host.link->NextLine()) {
            const auto words = fixture::Words(*line);
            // An event needs at least a kind and a plug; blank lines and single words are passed
            // over.
            if (words.size() < 2) continue;
            Event e{words[0], words[1], {}};
            for (std::size_t i = 2; i < words.size(); ++i) e.args.push_back(Unescape(words[i]));
            // The tab is made before the event is recorded, so once NextTab returns a plug, TabOf
            // already knows it.
            if (e.kind == "register") Register(e, static_cast<int>(index));
            // The answer goes out straight from the callback, and the question is recorded below
            // all the same, so that tests can count how often it was asked and for which site.
            if (e.kind == "site") host.link->Send("siteanswer " + e.plug + (fillSiteAnswer ? " 1" : " 0"));
            events_.push_back(std::move(e));
        }
        return G_SOURCE_CONTINUE;
    }

    void Register(const Event& e, int host) {
        Tab tab;
        tab.plug = e.plug;
        tab.launch = e.args.empty() ? "" : e.args[0];
        tab.host = host;
        tab.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(tab.window), 900, 640);
        // Each tab's window is placed at the screen's corner, so several of them lie on top of one
        // another; ClickInPage therefore brings the wanted one to the front first.
        gtk_window_move(GTK_WINDOW(tab.window), 0, 0);
        tab.socket = gtk_socket_new();
        // Keep the socket when its plug goes away, as the shell does for a crashed tab.
        g_signal_connect(tab.socket, "plug-removed", G_CALLBACK(+[](GtkSocket*) -> gboolean { return TRUE; }), nullptr);
        gtk_container_add(GTK_CONTAINER(tab.window), tab.socket);
        // A GtkSocket has to be inside a toplevel window before a plug can be added to it, so the
        // window is built and shown before the id is passed on.
        gtk_widget_show_all(tab.window);
        // The plug's name in the protocol is its X window id in decimal.
        gtk_socket_add_id(GTK_SOCKET(tab.socket), static_cast<Window>(std::stoul(e.plug)));
        auto reply = replies_.find(tab.launch);
        // Without a prepared reply the launch text goes back unchanged. That is how a test can
        // launch a bare address and have it opened.
        const std::string text = reply == replies_.end() ? tab.launch : reply->second;
        hosts_[host].link->Send("reply " + e.plug + " " + Escape(text));
        tabs_[e.plug] = tab;
    }

    std::string socketDir_, socketPath_;
    int listenFd_ = -1;
    // Refilled for each test; Tab::host and Read use positions in this vector, so single entries
    // must not be erased.
    std::vector<Host> hosts_;
    // Processes started by Launch. An entry becomes 0 once its process has been collected or could
    // not be started.
    std::vector<GPid> launched_;
    std::map<std::string, Tab> tabs_;
    // Keyed by the full launch text, which is the location alone or location, newline and user.
    // Both can be present at once with different replies.
    std::map<std::string, std::string> replies_;
    std::vector<Event> events_;
    // Finish does not reset it, so a number is not used twice in one run.
    int evalId_ = 0;
};

// ---- environment: Xvfb, the demo site, GTK, the shell ----

GPid g_xvfb = 0;
GPid g_site = 0;
int g_sitePort = 0;
int g_framePort = 0;
// One shell serves the whole run. The fixture borrows it for each test and clears it with Finish;
// the environment owns it.
Shell* g_shell = nullptr;
SoupSession* g_http = nullptr;

// Sets up what the tests share, once for the run. The order matters: the X server gives the
// display number, the site gives its ports, and only then can GTK connect and the shell open its
// socket. TearDown goes the other way, so the hosts end while the site and the display still
// exist.
class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        int displayPipe[2];
        // A plain pipe has no close-on-exec flag, and the spawn flags below leave descriptors
        // open, so Xvfb inherits the write end under the number given in its arguments.
        ASSERT_EQ(0, pipe(displayPipe));
        {
            // Xvfb picks a free display itself and says which.
            std::vector<std::string> argv = {XYF_XVFB, "-displayfd", std::to_string(displayPipe[1]), "-nolisten",
                                             "tcp", "-screen", "0", "1280x1024x24"};
            std::vector<char*> raw;
            for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
            raw.push_back(nullptr);
            GError* error = nullptr;
            ASSERT_TRUE(g_spawn_async(nullptr, raw.data(), nullptr,
                                      static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_LEAVE_DESCRIPTORS_OPEN |
                                                               G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                      nullptr, nullptr, &g_xvfb, &error));
        }
        // This process must give up its own copy of the write end. Otherwise the read below would
        // never see the end of the stream and would hang if Xvfb ended without a word.
        close(displayPipe[1]);
        const std::string display = ReadLineFrom(displayPipe[0]);
        close(displayPipe[0]);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        // Xvfb writes the bare number, so "5" becomes ":5". Hosts started later inherit the
        // variable and draw on the same display.
        g_setenv("DISPLAY", (":" + display).c_str(), TRUE);
        g_setenv("GDK_BACKEND", "x11", TRUE);

        int out = -1;
        g_site = Spawn({XYF_PYTHON, XYF_DEMOSITE, "--port", "0"}, &out);
        const std::string port = ReadLineFrom(out);
        const std::string framePort = ReadLineFrom(out);
        close(out);
        // Searching backwards from position 0 tests for the prefix only. "PORT 40001" passes, and
        // the number starts at character 5; on the second line it starts at character 10.
        ASSERT_EQ(0u, port.rfind("PORT ", 0)) << port;
        g_sitePort = std::stoi(port.substr(5));
        g_framePort = std::stoi(framePort.substr(10));

        // GTK connects to the display when it is initialised, so the backend and DISPLAY must be
        // settled before that.
        ForceX11Backend();
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        g_http = soup_session_new();
        g_shell = new Shell;
        g_shell->Start();
    }

    void TearDown() override {
        // SetUp may have stopped at a failed assertion. Then there may be no shell, and Stop
        // ignores pids that are still 0.
        if (g_shell) g_shell->Close();
        delete g_shell;
        g_shell = nullptr;
        g_clear_object(&g_http);
        Stop(g_site);
        Stop(g_xvfb);
    }
};

std::string Site(const std::string& path) { return "http://127.0.0.1:" + std::to_string(g_sitePort) + path; }
// The demo site's two origins: its own port and the port of its cross-origin frames.
std::string MainOrigin() { return Site(""); }
std::string FrameOrigin() { return "http://127.0.0.1:" + std::to_string(g_framePort); }

// Sends one request and blocks until its body is there. A failed request gives an empty text,
// which Logins turns into an empty list.
std::string Http(const char* method, const std::string& path) {
    SoupMessage* message = soup_message_new(method, Site(path).c_str());
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read(g_http, message, nullptr, &error);
    std::string text;
    if (body) {
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(body, &size));
        text.assign(data, size);
        g_bytes_unref(body);
    }
    g_clear_error(&error);
    g_object_unref(message);
    return text;
}

std::vector<Login> Logins() {
    std::vector<Login> out;
    const std::string text = Http("GET", "/api/logins.txt");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline still counts.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // The user is what lies between the first and the last tab, so a tab inside a user name
        // stays part of it. A line with no tab or just one has no b greater than a and is skipped.
        const std::size_t a = line.find('\t'), b = line.rfind('\t');
        if (a != std::string::npos && b > a) out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
        start = end + 1;
    }
    return out;
}

bool LoggedIn(const std::string& game, const std::string& user) {
    for (const Login& l : Logins())
        if (l.game == game && l.user == user) return true;
    return false;
}

// The text a captured login is expected to arrive as: six fields joined by CR LF, the fifth being
// 0 here. The origin is that of the document with the password field, which in the frame case is
// not the page's.
std::string Record(const std::string& location, const std::string& user, const std::string& password,
                   const std::string& title, const std::string& origin) {
    return location + "\r\n" + user + "\r\n" + password + "\r\n" + title + "\r\n0\r\n" + origin;
}

// Fills the page's own form fields and presses its submit button, as a user's click would.
std::string FillAndClick(const std::string& user, const std::string& pass, const std::string& extra = "") {
    // The values are put between single quotes as they are, so a caller must write them as
    // JavaScript expects: a backslash has to be doubled, and a single quote would end the literal.
    // The extra code runs after both fields are filled and before the click.
    return "(function(){var d=document;d.getElementById('user').value=" + std::string("'") + user +
           "';d.getElementById('pass').value='" + pass + "';" + extra +
           "d.getElementById('submit').click();return 'ok';})()";
}

class HostE2E : public ::testing::Test {
protected:
    void SetUp() override {
        shell_ = g_shell;
        // The site outlives the single tests, so its login log is emptied before each one;
        // otherwise a login from an earlier test could satisfy LoggedIn.
        Http("POST", "/api/reset");
    }
    void TearDown() override { shell_->Finish(); }

    // Launches a tab host and waits for its first page.
    std::string Open(const std::string& location, const std::string& user = "", const std::string& reply = "",
                     const std::string& loadedPart = "") {
        // This must equal the text the host registers with, because the reply is looked up by it.
        // "odd" with user "alice" is "odd", newline, "alice".
        const std::string launch = user.empty() ? location : location + "\n" + user;
        if (!reply.empty()) shell_->ReplyTo(launch, reply);
        const std::size_t mark = shell_->Mark();
        shell_->Launch(location, user);
        const std::string plug = shell_->NextTab(mark);
        // By default any address under /games/ counts as the first page. Other replies need their
        // own part, or the wait runs into its limit.
        shell_->ExpectLoaded(plug, loadedPart.empty() ? "/games/" : loadedPart, mark);
        return plug;
    }

    Shell* shell_ = nullptr;
};

// ---- registration, navigation and reports ----

TEST_F(HostE2E, RegistersNavigatesAndReportsTitleProgressAndHistory) {
    const std::string first = Site("/games/popup/");
    const std::string plug = Open(first);
    const Shell::Tab* tab = shell_->TabOf(plug);
    ASSERT_NE(nullptr, tab);
    EXPECT_EQ(first, tab->launch);
    shell_->Expect("title", plug, [](const Event& e) { return e.args[0] == "海岛探险 - 新窗口"; });
    auto progress = shell_->All("progress", plug);
    ASSERT_FALSE(progress.empty());
    // Any progress event sent before the title is already recorded by now, and the latest one has
    // to be the 0 of a finished page.
    EXPECT_EQ("0", progress.back().args[0]) << "a completed page reports 0";
    for (const Event& e : progress) {
        const int value = std::stoi(e.args[0]);
        EXPECT_TRUE(value >= 0 && value < 200) << value;
    }
    EXPECT_EQ(nullptr, shell_->Find("back", plug));

    std::size_t mark = shell_->Mark();
    shell_->Send(plug, "nav " + plug + " " + Escape(Site("/help")));
    shell_->ExpectLoaded(plug, "/help", mark);
    shell_->Expect("back", plug, [](const Event& e) { return e.args[0] == "1"; }, mark);
    // A command that does nothing and one that navigates both answer 0, as the Back below shows.
    // The events that follow are what tells them apart.
    EXPECT_EQ(0, shell_->Command(plug, 0, HOST_CMD_FORWARD)) << "forward was never reported possible";

    mark = shell_->Mark();
    EXPECT_EQ(0, shell_->Command(plug, 0, HOST_CMD_BACK));
    shell_->ExpectLoaded(plug, "/games/popup/", mark);
    shell_->Expect("forward", plug, [](const Event& e) { return e.args[0] == "1"; }, mark);
    shell_->Expect("back", plug, [](const Event& e) { return e.args[0] == "0"; }, mark);
    // Back was last reported impossible: the command does nothing.
    mark = shell_->Mark();
    shell_->Command(plug, 0, HOST_CMD_BACK);
    // Nothing announces that a command was ignored, so the test gives a wrong navigation 800 ms to
    // appear.
    shell_->Pump(800);
    EXPECT_EQ(nullptr, shell_->Find("loaded", plug, nullptr, mark));

    // Unknown codes answer 0 and change nothing.
    EXPECT_EQ(0, shell_->Command(plug, 0, 9));
}

TEST_F(HostE2E, ReplyShapesDecideAddressCaptureAndFill) {
    const std::string game = Site("/games/plain/");
    struct Case {
        const char* what;
        std::string user;
        std::string reply;
        bool armed;      // submitting by hand sends a record
        bool autoLogin;  // the control logged in by itself
    };
    // The lines of a reply are the address, the name of a check field, the user, the password and
    // the password's site. The check field is empty in these cases; the auto-fill test further
    // down names one.
    const std::vector<Case> cases = {
        {"five lines: fill and submit on the password's site", "alice", game + "\n\nalice\nsecret\n" + MainOrigin(),
         false, true},
        {"four lines: an older shell's password, asked about, then filled", "alice", game + "\n\nalice\nsecret", false,
         true},
        {"three lines: capture armed, no fill", "alice", game + "\n\nalice\n", true, false},
        {"one line: the address only", "", game, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Http("POST", "/api/reset");
        const std::string plug = Open("演示游戏\\仙侠奇缘\\", c.user, c.reply);
        if (c.autoLogin) {
            EXPECT_TRUE(shell_->WaitFor([] { return LoggedIn("plain", "alice"); }));
            shell_->ExpectLoaded(plug, "/games/plain/");
            shell_->Expect("title", plug, [](const Event& e) { return e.args[0].find("当前登录：alice") != std::string::npos; });
            // The fill's own submission is a login like any other: its record moves the game to
            // the front of the recently played list.
            const Event record = shell_->Expect("record", plug);
            ASSERT_EQ(1u, record.args.size());
            // The title and origin are not compared here; user and password next to each other
            // between line ends are enough to show whose login was recorded.
            EXPECT_NE(std::string::npos, record.args[0].find("\r\nalice\r\nsecret\r\n"));
            // Only the password without a site was asked about, naming the page's site.
            const auto asked = shell_->All("site", plug);
            // The password with a site needs no question. The four-line reply leads to exactly
            // one.
            EXPECT_EQ(c.reply.ends_with(MainOrigin()) ? 0u : 1u, asked.size());
            if (!asked.empty()) {
                EXPECT_EQ((std::vector<std::string>{MainOrigin()}), asked[0].args);
            }
        } else {
            shell_->Pump(700);  // longer than the auto-fill timer
            EXPECT_TRUE(Logins().empty());
            const std::size_t mark = shell_->Mark();
            shell_->Eval(plug, FillAndClick("hand", "typed"));
            EXPECT_TRUE(shell_->WaitFor([] { return LoggedIn("plain", "hand"); }));
            shell_->ExpectLoaded(plug, "/games/plain/", mark);
            // The login is already in the log, so a record that should not exist gets a little
            // more time to arrive before the check.
            shell_->Pump(300);
            EXPECT_EQ(c.armed, shell_->Find("record", plug) != nullptr);
        }
        // Each case starts its own host. Without this the events and replies of one case would be
        // found by the next, which uses the same location.
        shell_->Finish();
    }
}

// A page whose login form lives in a frame of another origin than the page: the password goes
// only where its site is, a password without a site is asked about once, and nothing is sent
// before the answer.
TEST_F(HostE2E, FillGoesOnlyToAFrameOfThePasswordsSite) {
    struct Case {
        const char* what;
        std::string page;    // the demo page
        std::string game;    // its name in the site's login log
        std::string site;    // the password's site in the reply; empty: none
        bool answer;         // to the question for a password without a site
        bool filled;
    };
    const std::vector<Case> cases = {
        {"login frame of the password's site", "/games/frame/", "frame", FrameOrigin(), true, true},
        {"login frame of the page's site, not the password's", "/games/frame/", "frame", MainOrigin(), true, false},
        {"a page of another site", "/games/plain/", "plain", FrameOrigin(), true, false},
        {"no site: asked with the frame's site, yes", "/games/frame/", "frame", "", true, true},
        {"no site: asked, no", "/games/frame/", "frame", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Http("POST", "/api/reset");
        shell_->fillSiteAnswer = c.answer;
        std::string reply = Site(c.page) + "\n\nalice\nsecret";
        // A fifth line is added only when there is a site. An empty fifth line would be a
        // different reply from one with four.
        if (!c.site.empty()) reply += "\n" + c.site;
        const std::string plug = Open("演示游戏\\江湖霸业\\", "alice", reply, c.page);
        if (c.filled) {
            EXPECT_TRUE(shell_->WaitFor([&] { return LoggedIn(c.game, "alice"); }));
        } else {
            shell_->ExpectLoaded(plug, c.page);
            shell_->Pump(1500);  // several auto-fill ticks after the frame loaded
            EXPECT_TRUE(Logins().empty());
            // In the frame case the form lies in a document of another origin, which a script in
            // the page cannot read, so there the empty login log is the only evidence. On the
            // plain page the field itself is read.
            const std::string typed = c.game == "frame" ? "" : shell_->Eval(plug, "document.getElementById('pass').value");
            EXPECT_EQ("", typed) << "nothing written into the page";
        }
        const auto asked = shell_->All("site", plug);
        if (c.site.empty()) {
            ASSERT_EQ(1u, asked.size()) << "asked once";
            EXPECT_EQ((std::vector<std::string>{FrameOrigin()}), asked[0].args);
        } else {
            EXPECT_TRUE(asked.empty());
        }
        // The site of the document that holds the form: the frame's origin for the frame page, the
        // page's own for the plain one.
        const std::string refused = c.page == "/games/frame/" ? FrameOrigin() : MainOrigin();
        const bool told = shell_->Find("status", plug, [&](const Event& e) {
            // For an empty c.site the second search matches any text, so those cases require that
            // no status text names the form's site at all.
            return e.args[0].find(refused) != std::string::npos && e.args[0].find(c.site) != std::string::npos;
        }) != nullptr;
        EXPECT_EQ(!c.filled && !c.site.empty(), told) << "the status bar names both sites of a refusal";
        shell_->Finish();
    }
    // The shell is shared by all tests and Finish leaves this setting alone, so the last case's
    // "no" would otherwise reach later tests.
    shell_->fillSiteAnswer = true;
}

TEST_F(HostE2E, ReplyOfAnyOtherShapeIsTakenWholeAsTheAddress) {
    // Two lines match none of the shapes that are cut into fields, so the text with its line break
    // is used as the address.
    shell_->ReplyTo("odd", "a\nb");
    const std::size_t mark = shell_->Mark();
    shell_->Launch("odd");
    const std::string plug = shell_->NextTab(mark);
    shell_->Pump(1000);
    // With no login element the probe reads id from null and throws, and the host reports that as
    // "!error". It also shows that the host still answers.
    EXPECT_EQ("!error", shell_->Eval(plug, "document.getElementById('login').id")) << "no game page";
    EXPECT_FALSE(shell_->HostGone(plug));
    EXPECT_EQ(0, shell_->Command(plug, 0, HOST_CMD_CAPTURE));
}

// ---- capture ----

TEST_F(HostE2E, CaptureOnSubmitOfEveryKindOfLogin) {
    struct Case {
        const char* what;
        std::string location;
        std::string page;
        std::string submit;  // probe that logs in through the page
        std::string game;
        std::string user;
        std::string pass;
        std::string origin;  // of the document that held the password field
    };
    // The first case mixes a blank, a comma, a semicolon and a quote on purpose. The password is
    // written p,w;\"1 in the script, which JavaScript reads as p,w;"1, and that has to arrive in
    // the record.
    const std::vector<Case> cases = {
        {"plain form", "演示游戏\\仙侠奇缘\\", "/games/plain/", FillAndClick("张 三", "p,w;\\\"1"), "plain", "张 三",
         "p,w;\"1", MainOrigin()},
        {"form in a cross-origin frame", "演示游戏\\江湖霸业\\", "/games/frame/",
         "document.getElementById('loginframe').contentWindow.postMessage("
         "{action:'login',user:'frameuser',pass:'framepw'},'*'),'ok'",
         "frame", "frameuser", "framepw", FrameOrigin()},
        {"script login: fetch, then navigation", "演示游戏\\星际远征\\", "/games/script/",
         FillAndClick("scripted", "jspw"), "script", "scripted", "jspw", MainOrigin()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Http("POST", "/api/reset");
        // The three line ends give empty fields after the address: capture is armed and there is
        // nothing to fill in.
        const std::string plug = Open(c.location, "", Site(c.page) + "\n\n\n", c.page);
        if (c.game == "frame") shell_->ExpectLoaded(plug, "/games/frame/");
        shell_->Pump(500);  // frames settle
        // The title has to be read before the login, because it names the logged-in user
        // afterwards, while the record holds the title from the moment of submitting.
        const std::string title = shell_->Eval(plug, "document.title");
        // For the frame this posts a message, as the page cannot touch the fields of a document
        // from another origin; the frame then logs in by itself.
        shell_->Eval(plug, c.submit);
        const Event record = shell_->Expect("record", plug);
        ASSERT_EQ(1u, record.args.size());
        EXPECT_EQ(Record(c.location, c.user, c.pass, title, c.origin), record.args[0]);
        // The navigation went on after the capture.
        EXPECT_TRUE(shell_->WaitFor([&] { return LoggedIn(c.game, c.user); }));
        shell_->Finish();
    }
}

TEST_F(HostE2E, RepeatedPasswordFormIsNotCapturedAndOneCapturePerTab) {
    const std::string reg = Open("演示游戏\\梦幻牧场\\", "", Site("/games/register/") + "\n\n\n");
    std::size_t mark = shell_->Mark();
    // The second password field is filled with the same value, which makes this a registration and
    // not a login. The site still logs it, so the missing record is not due to a failed
    // submission.
    shell_->Eval(reg, FillAndClick("newbie", "pw", "d.getElementById('pass2').value='pw';"));
    EXPECT_TRUE(shell_->WaitFor([] { return LoggedIn("register", "newbie"); }));
    shell_->ExpectLoaded(reg, "/games/register/", mark);
    shell_->Pump(300);
    EXPECT_EQ(nullptr, shell_->Find("record", reg));
    // Clears the events and the host of the first half, so that the records counted below come
    // from the second tab alone.
    shell_->Finish();

    const std::string plug = Open("演示游戏\\仙侠奇缘\\", "", Site("/games/plain/") + "\n\n\n");
    for (const char* user : {"first", "second"}) {
        mark = shell_->Mark();
        shell_->Eval(plug, FillAndClick(user, "pw"));
        EXPECT_TRUE(shell_->WaitFor([&] { return LoggedIn("plain", user); }));
        // The page has to be back before the next round fills its form, and the mark makes sure it
        // is this round's load that is waited for.
        shell_->ExpectLoaded(plug, "/games/plain/", mark);
    }
    shell_->Pump(300);
    const auto records = shell_->All("record", plug);
    ASSERT_EQ(1u, records.size());
    EXPECT_NE(std::string::npos, records[0].args[0].find("\r\nfirst\r\n"));

    // The capture command works whether or not capture is armed.
    shell_->Eval(plug, "document.getElementById('user').value='again';document.getElementById('pass').value='x';1");
    // The answer 1 means that an account was captured. Its record adds to the one from the first
    // login, which gives two; with an empty password below the answer is 0.
    EXPECT_EQ(1, shell_->Command(plug, 0, HOST_CMD_CAPTURE));
    EXPECT_EQ(2u, shell_->All("record", plug).size());
    shell_->Eval(plug, "document.getElementById('pass').value='';1");
    EXPECT_EQ(0, shell_->Command(plug, 0, HOST_CMD_CAPTURE));
}

// ---- auto-fill ----

TEST_F(HostE2E, CheckFieldGetsTheFocusAndTheFormIsNotSubmitted) {
    const std::string plug =
        Open("演示游戏\\三国烽火\\", "alice", Site("/games/check/") + "\nyzm\nalice\nsecret", "/games/check/");
    // The filling runs on a timer in the host, so the field is asked repeatedly. Each question is
    // itself a round trip through Eval, inside this wait.
    EXPECT_TRUE(shell_->WaitFor([&] { return shell_->Eval(plug, "document.getElementById('pass').value") == "secret"; }));
    EXPECT_EQ("alice", shell_->Eval(plug, "document.getElementById('user').value"));
    EXPECT_EQ("yzm", shell_->Eval(plug, "document.activeElement.name"));
    shell_->Pump(1000);
    EXPECT_TRUE(Logins().empty());
    // Submitting would load a page again, so a single load confirms what the empty login log says.
    EXPECT_EQ(1u, shell_->All("loaded", plug).size());
}

// ---- new windows, duplicates, sessions ----

void RunXdotool(const std::vector<std::string>& args);

// Where on the screen the centre of an element of a tab's page lies.
std::pair<int, int> PagePoint(Shell& shell, const std::string& plug, const std::string& selector) {
    const Shell::Tab* tab = shell.TabOf(plug);
    const std::string rect = shell.Eval(
        plug, "(function(){var r=document.querySelector('" + selector + "').getBoundingClientRect();"
              "return Math.round(r.left+r.width/2)+' '+Math.round(r.top+r.height/2);})()");
    int x = 0, y = 0;
    // A selector that finds nothing makes the script throw, and the error text holds no two
    // numbers. The test is then marked as failed and the point is 0, 0.
    if (!tab || std::sscanf(rect.c_str(), "%d %d", &x, &y) != 2) {
        ADD_FAILURE() << "no " << selector << " in " << plug << ": " << rect;
        return {0, 0};
    }
    gint originX = 0, originY = 0;
    // The script gives a position relative to the page, and the page fills the socket, so the
    // socket's origin on the screen is added. An element's centre at 130, 40 with the origin at 0,
    // 0 stays 130, 40.
    gdk_window_get_origin(gtk_widget_get_window(tab->socket), &originX, &originY);
    return {originX + x, originY + y};
}

void MovePointer(std::pair<int, int> point) {
    // With --sync xdotool returns only after the pointer has moved, so a click sent next lands at
    // the new place.
    RunXdotool({"mousemove", "--sync", std::to_string(point.first), std::to_string(point.second)});
}

// A real press on an element of a tab's page: a script's own click opens no window.
void ClickInPage(Shell& shell, const std::string& plug, const std::string& selector) {
    const Shell::Tab* tab = shell.TabOf(plug);
    ASSERT_NE(nullptr, tab);
    // The windows of all tabs share one corner of the screen, and the click goes to whichever lies
    // on top. The pause lets the window come to the front first.
    gtk_window_present(GTK_WINDOW(tab->window));
    shell.Pump(300);
    MovePointer(PagePoint(shell, plug, selector));
    RunXdotool({"click", "1"});
}

TEST_F(HostE2E, NewWindowBecomesAFurtherTabOfTheSameProcessAndSession) {
    const std::string plug = Open(Site("/games/popup/"));
    std::size_t mark = shell_->Mark();
    ClickInPage(*shell_, plug, "#newwin");
    const std::string popup = shell_->NextTab(mark);
    ASSERT_NE(plug, popup);
    EXPECT_EQ("", shell_->TabOf(popup)->launch);
    // Equal indexes mean that both plugs were registered over the same connection, and so by one
    // process.
    EXPECT_EQ(shell_->TabOf(plug)->host, shell_->TabOf(popup)->host) << "same process";
    shell_->ExpectLoaded(popup, "/games/plain/", mark);

    // Log in in the new window; the opener's reload shows the same session.
    shell_->Eval(popup, FillAndClick("popper", "pw"));
    EXPECT_TRUE(shell_->WaitFor([] { return LoggedIn("plain", "popper"); }));
    mark = shell_->Mark();
    // The opener was loaded before the login, so it has to be reloaded to show the session's user.
    shell_->Command(plug, REFRESH_NOW, HOST_CMD_REFRESH);
    shell_->ExpectLoaded(plug, "/games/popup/", mark);
    EXPECT_EQ("当前登录：popper", shell_->Eval(plug, "document.getElementById('who').textContent"));

    // Closing the new window's tab leaves the process and the first tab running.
    mark = shell_->Mark();
    shell_->Send(popup, "close " + popup);
    // Waiting for the host's own report makes sure the control is really closed before the first
    // tab is checked.
    shell_->Expect("gone", popup, nullptr, mark);
    EXPECT_EQ("海岛探险 - 新窗口 - 当前登录：popper", shell_->Eval(plug, "document.title"));
    EXPECT_FALSE(shell_->HostGone(plug));
    // Closing the first control ends the process.
    shell_->Send(plug, "close " + plug);
    EXPECT_TRUE(shell_->WaitFor([&] { return shell_->HostGone(plug); }));
    EXPECT_EQ(0, shell_->ExitStatus(plug));
}

TEST_F(HostE2E, DuplicateStartsAnotherProcessWithASessionOfItsOwn) {
    const std::string location = "演示游戏\\仙侠奇缘\\";
    const std::string game = Site("/games/plain/");
    // The copy registers with the location alone, so it gets this reply without a user or
    // password. Open prepares a second one for the text with "alice". Both must be in place before
    // their host registers.
    shell_->ReplyTo(location, game + "\n\n\n");
    const std::string plug = Open(location, "alice", game + "\n\nalice\nsecret");
    EXPECT_TRUE(shell_->WaitFor([] { return LoggedIn("plain", "alice"); }));

    const std::size_t mark = shell_->Mark();
    shell_->Send(plug, "dup " + plug);
    const std::string copy = shell_->NextTab(mark);
    EXPECT_EQ(location, shell_->TabOf(copy)->launch) << "same location, no user";
    EXPECT_NE(shell_->TabOf(plug)->host, shell_->TabOf(copy)->host);
    shell_->ExpectLoaded(copy, "/games/plain/", mark);
    EXPECT_EQ("当前登录：（未登录）", shell_->Eval(copy, "document.getElementById('who').textContent"));

    shell_->Eval(copy, FillAndClick("bob", "pw"));
    EXPECT_TRUE(shell_->WaitFor([] { return LoggedIn("plain", "bob"); }));
    shell_->Command(plug, REFRESH_NOW, HOST_CMD_REFRESH);
    // The refresh is still under way when the command returns, and the copy reloads after its
    // login, so both pages are asked until each shows its own user.
    EXPECT_TRUE(shell_->WaitFor([&] {
        return shell_->Eval(plug, "document.getElementById('who').textContent") == "当前登录：alice" &&
               shell_->Eval(copy, "document.getElementById('who').textContent") == "当前登录：bob";
    }));
    const auto logins = Logins();
    ASSERT_EQ(2u, logins.size());
    EXPECT_NE(logins[0].sid, logins[1].sid);
}

// ---- auto-refresh ----

TEST_F(HostE2E, AutoRefreshFiresUntilToggledOff) {
    const std::string plug = Open(Site("/games/popup/"));
    EXPECT_EQ(0, shell_->Command(plug, REFRESH_QUERY, HOST_CMD_REFRESH));
    std::size_t mark = shell_->Mark();
    // The shell sends 20 s or more; the control takes any interval.
    shell_->Command(plug, 3, HOST_CMD_REFRESH);
    // The query answers 1 while the timer runs and 0 otherwise, and does not change it.
    EXPECT_EQ(1, shell_->Command(plug, REFRESH_QUERY, HOST_CMD_REFRESH));
    EXPECT_TRUE(shell_->WaitFor([&] {
        // The first page and two refreshes.
        return shell_->All("loaded", plug).size() >= 3;
    }, 12000));
    shell_->Command(plug, REFRESH_TOGGLE, HOST_CMD_REFRESH);
    EXPECT_EQ(0, shell_->Command(plug, REFRESH_QUERY, HOST_CMD_REFRESH));
    // A refresh already under way when the timer was switched off may still finish; the mark is
    // set after that. The 4 seconds that follow are longer than the 3-second interval, so a timer
    // left running would show.
    shell_->Pump(500);
    mark = shell_->Mark();
    shell_->Pump(4000);
    EXPECT_EQ(nullptr, shell_->Find("loaded", plug, nullptr, mark));
}

// ---- failures ----

TEST_F(HostE2E, CrashedWebProcessLeavesTheTabAndItsHostAlive) {
    const std::string plug = Open(Site("/games/plain/"));
    std::size_t mark = shell_->Mark();
    shell_->Send(plug, "crash " + plug);
    shell_->Expect("terminated", plug, nullptr, mark);
    shell_->Pump(500);
    EXPECT_FALSE(shell_->HostGone(plug));
    EXPECT_EQ(0, shell_->Command(plug, 0, HOST_CMD_CAPTURE)) << "no page: nothing captured, no hang";
    mark = shell_->Mark();
    // The page went with its web process, but the host still knows what to reload, and the refresh
    // brings it back in the same tab.
    shell_->Command(plug, REFRESH_NOW, HOST_CMD_REFRESH);
    shell_->ExpectLoaded(plug, "/games/plain/", mark);
    EXPECT_EQ("当前登录：（未登录）", shell_->Eval(plug, "document.getElementById('who').textContent"));
}

TEST_F(HostE2E, PagesThatNeverCompleteOrAreNoDocuments) {
    const std::size_t mark = shell_->Mark();
    shell_->ReplyTo("slow", Site("/slow") + "\n\n\n");
    shell_->Launch("slow");
    const std::string plug = shell_->NextTab(mark);
    // Open cannot be used here, since it waits for a finished load that this page does not reach.
    // The title arrives earlier and shows that the page has begun.
    shell_->Expect("title", plug, [](const Event& e) { return e.args[0] == "慢速页面"; }, mark);
    EXPECT_EQ(0, shell_->Command(plug, 0, HOST_CMD_CAPTURE));
    std::size_t stop = shell_->Mark();
    shell_->Command(plug, 0, HOST_CMD_STOP);
    // Stopping counts as the end of loading, so the progress goes back to 0. The mark from before
    // the command rules out an earlier 0.
    shell_->Expect("progress", plug, [](const Event& e) { return e.args[0] == "0"; }, stop);

    // A download is not a page: nothing is saved, the tab stays on its page.
    stop = shell_->Mark();
    shell_->Send(plug, "nav " + plug + " " + Escape(Site("/files/data.bin")));
    shell_->Pump(1500);
    EXPECT_FALSE(shell_->HostGone(plug));
    // A frame that holds an image, not a document: capture still reads the top document.
    shell_->Send(plug, "nav " + plug + " " + Escape(Site("/games/popup/")));
    shell_->ExpectLoaded(plug, "/games/popup/", stop);
    EXPECT_EQ(0, shell_->Command(plug, 0, HOST_CMD_CAPTURE));
}

TEST_F(HostE2E, HostEndsWhenItsSocketGoesAway) {
    const std::string plug = Open(Site("/games/plain/"));
    EXPECT_FALSE(shell_->HostGone(plug));
    // Destroying the window takes away the X window the plug lives in, and the host notices from
    // that alone; no close line is sent.
    shell_->DestroyTabWindow(plug);
    EXPECT_TRUE(shell_->WaitFor([&] { return shell_->HostGone(plug); }, 10000));
    EXPECT_EQ(0, shell_->ExitStatus(plug)) << "an orderly end, not a crash";
}

// ---- keys through the embedding ----

void RunXdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {XYF_XDOTOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    gint status = 0;
    GError* error = nullptr;
    // Blocks until xdotool has ended. The shell's main loop stands still meanwhile, so callers
    // pump it afterwards before they expect an event from a host.
    ASSERT_TRUE(g_spawn_sync(nullptr, raw.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr,
                             &status, &error))
        << (error ? error->message : "");
    EXPECT_EQ(0, status) << args[0];
}

TEST_F(HostE2E, EnterTabAndBackspaceWorkInAnEmbeddedPage) {
    const std::string plug = Open(Site("/games/plain/"));
    const Shell::Tab* tab = shell_->TabOf(plug);
    ASSERT_NE(nullptr, tab);
    gtk_window_present(GTK_WINDOW(tab->window));
    shell_->Pump(300);
    const auto xid = gdk_x11_window_get_xid(gtk_widget_get_window(tab->window));
    RunXdotool({"windowraise", std::to_string(xid)});
    // No window manager is started on this display that would hand out the focus, so it is set
    // directly; without it the typed keys would not reach the page.
    RunXdotool({"windowfocus", "--sync", std::to_string(xid)});

    const std::pair<int, int> field = PagePoint(*shell_, plug, "#user");
    ClickInPage(*shell_, plug, "#user");
    shell_->Pump(300);
    RunXdotool({"type", "--delay", "40", "keyuserx"});
    // BackSpace removes the x, leaving "keyuser", and Tab moves on to the password field. Both
    // keys are thus proved to reach the page and not the window around it.
    RunXdotool({"key", "--delay", "40", "BackSpace", "Tab"});
    RunXdotool({"type", "--delay", "40", "keypw"});
    // The password is typed last, so once it is complete the user field is too and can be read
    // without waiting.
    EXPECT_TRUE(shell_->WaitFor([&] { return shell_->Eval(plug, "document.getElementById('pass').value") == "keypw"; }, 5000));
    EXPECT_EQ("keyuser", shell_->Eval(plug, "document.getElementById('user').value"));

    // The mouse over a link shows its address as the status text, and leaving it clears it.
    std::size_t mark = shell_->Mark();
    MovePointer(PagePoint(*shell_, plug, "nav a"));
    shell_->Expect("status", plug, [](const Event& e) { return e.args[0] == Site("/"); }, mark);
    // Set anew so that an empty status text sent before the pointer reached the link does not
    // count as the clearing.
    mark = shell_->Mark();
    MovePointer({field.first, field.second + 200});
    shell_->Expect("status", plug, [](const Event& e) { return e.args[0].empty(); }, mark);

    RunXdotool({"key", "Return"});
    EXPECT_TRUE(shell_->WaitFor([] { return LoggedIn("plain", "keyuser"); }));
}

// ---- the same control over the real message bus and the shell's protocol side ----

// GTK's and GObject's warnings and criticals while it lives, with their texts.
struct GtkComplaints {
    // GLib needs both the domain and the number to remove a handler. Keeping the domain as a
    // pointer is enough, as the names are string literals.
    std::vector<std::pair<const char*, guint>> handlers;
    std::vector<std::string> messages;

    // While installed, these handlers take the place of GLib's default output for the three
    // domains, so the texts end up in messages. They hold the address of this object, which
    // therefore must not be copied or moved.
    GtkComplaints() {
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING);
        for (const char* domain : {"Gtk", "Gdk", "GLib-GObject"})
            handlers.emplace_back(domain, g_log_set_handler(domain, levels, +[](const gchar*, GLogLevelFlags,
                                                                                 const gchar* text, gpointer self) {
                static_cast<GtkComplaints*>(self)->messages.emplace_back(text);
            }, this));
    }
    ~GtkComplaints() {
        for (const auto& [domain, id] : handlers) g_log_remove_handler(domain, id);
    }
};

// The shell embeds its own tabs' plugs in sockets of the same process, where the plug becomes
// the socket's child: a closed tab must leave nothing behind that the window trips over later.
TEST_F(HostE2E, ControlEmbeddedInItsOwnProcessLeavesTheWindowClean) {
    // Declared first, so it is destroyed last and also hears complaints raised while the window
    // and the control are taken apart.
    GtkComplaints complaints;
    SetBrowserProcess({});
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    GtkWidget* socket = gtk_socket_new();
    gtk_container_add(GTK_CONTAINER(window), socket);
    gtk_widget_show_all(window);
    BrowserControl* control = BrowserControl::Create("", false, /*inHostList=*/false);
    // The signal handler writes to this local through its address, so the test has to wait for the
    // load, or end the control, before it returns.
    bool loaded = false;
    g_signal_connect(control->View(), "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                         if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                     }), &loaded);
    gtk_socket_add_id(GTK_SOCKET(socket), control->PlugId());
    control->Navigate(Site("/games/plain/"));
    EXPECT_TRUE(shell_->WaitFor([&] { return loaded; }));
    // The control is closed before the window, as when a tab is closed in a shell that goes on.
    // The window's own destruction then shows whether a stale child was left in it.
    control->Close();
    gtk_widget_destroy(window);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(complaints.messages.empty()) << complaints.messages.front();
}

// Gives every control the launch text back as its registration reply.
class EchoChannel final : public HostChannel {
public:
    // The launch text is read as if it were the shell's reply, so a control created with a bare
    // address gets that address to load, with no password to fill in.
    RegistrationReply Register(const std::string& launch) override { return ReadRegistrationReply(launch); }
    void TitleChanged(const std::string&) override {}
    void StatusTextChanged(const std::string&) override {}
    void BackPossible(bool) override {}
    void ForwardPossible(bool) override {}
    void Progress(std::int64_t, std::int64_t) override {}
    bool SendCapturedAccount(const std::string&, const std::string&, const std::string&) override { return false; }
    bool ConfirmFillSite(const std::string&) override { return false; }
};

// The first navigation waits for the shell to show the control, but not for ever: a tab that
// opens behind another one loads all the same.
TEST_F(HostE2E, AControlThatIsNeverShownStillLoadsItsPage) {
    BrowserProcess process;
    process.args = {"xingyoufang"};
    // The control asks this function for its channel, so it talks to the echo instead of to a
    // shell.
    process.channelFor = [](BrowserControl&) { return std::make_unique<EchoChannel>(); };
    SetBrowserProcess(process);
    BrowserControl* control = BrowserControl::Create(Site("/games/plain/"), false, /*inHostList=*/false);
    bool loaded = false;
    g_signal_connect(control->View(), "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer done) {
                         if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                     }), &loaded);
    EXPECT_TRUE(shell_->WaitFor([&] { return loaded; }));
    // Confirms the premise: the view finished its load without having been mapped. No socket was
    // made for its plug.
    EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(control->View())));
    EXPECT_EQ(Site("/games/plain/"), webkit_web_view_get_uri(control->View()));
    control->Close();
    SetBrowserProcess({});
}

TEST_F(HostE2E, ControlInsideTheShellSpeaksTheBusProtocol) {
    // The shell's hub with its main window, the panel and the container, as the shell makes them.
    const std::string dir = TakeGString(g_dir_make_tmp("xyf-bus-XXXXXX", nullptr));
    const std::string path = dir + "/bus.sock";
    const int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(0, bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, listen(listenFd, 4));
    // The bus runs on the default main context, the one the shell fixture's WaitFor iterates, so
    // one loop drives both sides of the protocol in this process.
    auto bus = Bus::Serve(listenFd, "", g_main_context_default());
    ASSERT_TRUE(bus);
    const WindowHandle main = bus->CreateWindow({});
    const WindowHandle panel = bus->CreateWindow({}, main);
    // The control's parent is two levels below the main window, main to panel to panel2, and the
    // shell's protocol side still has to find it as a tab.
    const WindowHandle panel2 = bus->CreateWindow({}, panel);
    const WindowHandle status = bus->CreateWindow([](const BusMessage&) -> std::int64_t { return 0; }, main);
    bus->SetShellWindow(main);
    const std::string location = "演示游戏\\仙侠奇缘\\";
    ShellProtocol shell(*bus, main, status, [&](const std::string& loc, const std::string&) {
        RegistrationLookup found;
        // Only the one location is known, and just its address is given, so nothing is filled in
        // and the account captured later is the one typed by the script.
        if (loc == location) found.gameUrl = Site("/games/plain/");
        return found;
    });
    std::vector<CapturedAccount> records;
    shell.onCapturedAccount = [&](const CapturedAccount& account, int) { records.push_back(account); };

    BrowserProcess process;
    process.args = {"xingyoufang"};
    // The function holds references to the bus, the panel and the location in this test. It must
    // be replaced before they go, which is done near the end.
    process.channelFor = [&](BrowserControl& control) {
        return std::make_unique<BusHostChannel>(*bus, control, panel2, location);
    };
    SetBrowserProcess(process);
    BrowserControl* control = BrowserControl::Create(location, false, /*inHostList=*/false);
    EXPECT_TRUE(BrowserControl::HostList().empty());
    // No wait comes before this check: the registration is complete by the time Create returns.
    ASSERT_EQ(1u, shell.Tabs().size());
    EXPECT_EQ(control->PlugId(), shell.Tabs()[0].host.id);
    // The control reports its title; the shell reads it as its answer comes.
    EXPECT_TRUE(shell_->WaitFor([&] { return shell.Tabs()[0].title == "仙侠奇缘 - 普通登录"; }));

    // The capture command travels over the bus; the record comes back inside it.
    webkit_web_view_evaluate_javascript(control->View(),
                                        "document.getElementById('user').value='bus user';"
                                        "document.getElementById('pass').value='bus pw';",
                                        -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Send waits for the control's answer and returns it. The tab's handle is looked up at every
    // call.
    const auto command = [&](std::int64_t code, std::uint64_t wParam) {
        return bus->Send(shell.Tabs()[0].host, WM_HOST_COMMAND, wParam, code);
    };
    // The script above runs in the web process with nobody waiting for it. Until it has filled the
    // fields there is nothing to capture, so the command is repeated until it answers 1.
    EXPECT_TRUE(shell_->WaitFor([&] { return command(HOST_CMD_CAPTURE, 0) == 1; }, 10000));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(location, records.back().location);
    EXPECT_EQ("bus user", records.back().user);
    EXPECT_EQ("bus pw", records.back().password);
    EXPECT_EQ("仙侠奇缘 - 普通登录", records.back().title);

    EXPECT_EQ(0, command(HOST_CMD_REFRESH, REFRESH_QUERY));
    shell.PostCommand(0, HOST_CMD_REFRESH, 30);
    // The command was posted and so carries no answer; the timer is asked about until it reports
    // that it is running.
    EXPECT_TRUE(shell_->WaitFor([&] { return command(HOST_CMD_REFRESH, REFRESH_QUERY) == 1; }));

    // Closing the tab closes the control; this process goes on.
    const WindowHandle window = shell.Tabs()[0].host;
    // The handle was copied above because the tab leaves the shell's list when it closes, while
    // the test still has to ask the bus about its window.
    shell.CloseTab(0);
    EXPECT_TRUE(shell_->WaitFor([&] { return !bus->IsWindow(window); }));
    SetBrowserProcess({});
    // The process description that refers to the bus is replaced first, and the socket's file is
    // removed once the bus is gone.
    bus.reset();
    unlink(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace
}  // namespace xyf

// GoogleTest takes ownership of the environment object and deletes it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new xyf::HostEnvironment);
    // The environment's SetUp runs inside this call, before the first test, and its TearDown after
    // the last one, so the X server and the site exist only within it.
    return RUN_ALL_TESTS();
}
