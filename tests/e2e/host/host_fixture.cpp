// A tab host for the end-to-end tests: the real browser control, with a shell channel that
// speaks the fixture's line protocol over the socket named by XYF_FIXTURE_SOCKET instead of the
// message bus. Arguments as a tab host's: container, location[, user].
#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "FixtureLink.h"
#include "host/BrowserControl.h"
#include "platform/GtkSetup.h"
#include "protocol/Payloads.h"

namespace xyf {
namespace {

using fixture::Escape;
using fixture::Unescape;

// Created in main once the socket is connected and before the first control, because Send,
// Register, ConfirmFillSite and OnReadable dereference it without a check.
std::unique_ptr<fixture::Link> g_link;
// ConfirmFillSite adds to it as well. OnReadable empties it from the front, so deferred lines are
// handled in arrival order.
std::deque<std::string> g_queued;  // lines that arrived while a registration waited
// Set once in main from the location argument and reported with each captured account, so it stays
// the starting location even after the control has navigated elsewhere.
std::string g_location;

// Declared early because ConfirmFillSite schedules it from an idle callback above its definition.
gboolean OnReadable(gint, GIOCondition, gpointer);

// A failed send ends the main loop but does not unwind: the caller carries on, and the process
// leaves once control is back in gtk_main.
void Send(const std::string& line) {
    if (!g_link->Send(line)) gtk_main_quit();
}

class FixtureChannel final : public HostChannel {
public:
    // The plug id is kept as decimal text from the start, so the destructor can still name the
    // plug when the view is already gone.
    explicit FixtureChannel(BrowserControl& control) : control_(control), plug_(std::to_string(control.PlugId())) {
        g_signal_connect(control.View(), "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event,
                                                                        gpointer self) {
            if (event != WEBKIT_LOAD_FINISHED) return;
            const char* uri = webkit_web_view_get_uri(view);
            Send("loaded " + static_cast<FixtureChannel*>(self)->plug_ + " " + Escape(uri ? uri : ""));
        }), this);
        g_signal_connect(control.View(), "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                             Send("terminated " + static_cast<FixtureChannel*>(self)->plug_);
                         }), this);
    }
    // The two signal handlers hold a raw pointer to this channel, so they must be cut before it
    // dies if the view outlives it. Disconnecting by data matches both at once.
    ~FixtureChannel() override {
        if (control_.View()) g_signal_handlers_disconnect_by_data(control_.View(), this);
        Send("gone " + plug_);
    }

    // Blocks without running the main loop, so no other callback runs in between. For plug 71,
    // "reply 71 TEXT" ends the wait, while "reply 72 TEXT" or "close 71" goes to g_queued for
    // OnReadable to handle later.
    RegistrationReply Register(const std::string& launchText) override {
        Send("register " + plug_ + " " + Escape(launchText));
        // The shell answers inside the registration, before anything else for this process.
        for (;;) {
            while (auto line = g_link->NextLine()) {
                const auto words = fixture::Words(*line);
                if (words.size() == 3 && words[0] == "reply" && words[1] == plug_)
                    return ReadRegistrationReply(Unescape(words[2]));
                g_queued.push_back(*line);
            }
            // A closed connection ends the wait with a reply parsed from empty text, so the loop
            // cannot spin on a dead link.
            if (!g_link->Fill(true)) return ReadRegistrationReply("");
        }
    }
    void TitleChanged(const std::string& title) override { Send("title " + plug_ + " " + Escape(title)); }
    void StatusTextChanged(const std::string& text) override { Send("status " + plug_ + " " + Escape(text)); }
    void BackPossible(bool possible) override { Send("back " + plug_ + (possible ? " 1" : " 0")); }
    void ForwardPossible(bool possible) override { Send("forward " + plug_ + (possible ? " 1" : " 0")); }
    void Progress(std::int64_t progress, std::int64_t maximum) override {
        Send("progress " + plug_ + " " + std::to_string(ProgressValue(progress, maximum)));
    }
    bool SendCapturedAccount(const std::string& user, const std::string& password,
                             const std::string& origin) override {
        CapturedAccount account;
        account.location = g_location;
        account.user = user;
        account.password = password;
        account.origin = origin;
        account.title = control_.WindowText();
        Send("record " + plug_ + " " + Escape(BuildCapturedAccountRecord(account)));
        // True means the record was handed to Send; a broken link shows up there as the end of the
        // main loop, not in this result.
        return true;
    }
    // The fixture's shell answers "siteanswer PLUG 1|0" before anything else for this process.
    bool ConfirmFillSite(const std::string& origin) override {
        Send("site " + plug_ + " " + Escape(origin));
        for (;;) {
            while (auto line = g_link->NextLine()) {
                const auto words = fixture::Words(*line);
                if (words.size() == 3 && words[0] == "siteanswer" && words[1] == plug_) {
                    // Lines that came in meanwhile are handled once this callback has returned.
                    if (!g_queued.empty())
                        g_idle_add(+[](gpointer) -> gboolean {
                            // The queued lines are already off the socket, so the descriptor watch
                            // would not fire for them; without this call they would sit until the
                            // shell sent something more.
                            OnReadable(0, G_IO_IN, nullptr);
                            return G_SOURCE_REMOVE;
                        }, nullptr);
                    return words[2] == "1";
                }
                g_queued.push_back(*line);
            }
            // A lost link counts as a refusal.
            if (!g_link->Fill(true)) return false;
        }
    }

private:
    BrowserControl& control_;
    std::string plug_;
};

// Ids are compared as text, so a plug has to be written as std::to_string writes it: "071" does
// not find 71. Returns null for a plug that has no control.
BrowserControl* FindControl(const std::string& plug) {
    for (BrowserControl* control : BrowserControl::HostList())
        if (std::to_string(control->PlugId()) == plug) return control;
    return nullptr;
}

// Runs one shell line, shaped "VERB PLUG ARGS". Lines that are too short, name an unknown plug or
// fit no branch are dropped without an answer, which is also how a control that has just gone is
// tolerated.
void HandleLine(const std::string& line) {
    const auto words = fixture::Words(line);
    if (words.size() < 2) return;
    BrowserControl* control = FindControl(words[1]);
    if (!control) return;
    const std::string& what = words[0];
    if (what == "cmd" && words.size() == 4) {
        const std::int64_t result = control->HostCommand(std::stoull(words[2]), std::stoll(words[3]));
        // The second number is echoed so the shell can match answers to requests: "cmd 71 5 40" is
        // answered by "result 71 40 N".
        Send("result " + words[1] + " " + words[3] + " " + std::to_string(result));
    } else if (what == "dup") {
        control->Duplicate();
    } else if (what == "close") {
        control->Close();
    } else if (what == "crash") {
        control->TerminateWebProcess();
    } else if (what == "nav" && words.size() == 3) {
        control->Navigate(Unescape(words[2]));
    } else if (what == "eval" && words.size() == 4) {
        // Test probes run in the page's own world; the answer names the probe.
        auto* tag = new std::string(words[1] + " " + words[2]);
        const std::string script = Unescape(words[3]);
        // The evaluation finishes from the main loop after HandleLine has returned, so the tag
        // lives on the heap and is passed as user data. The length of -1 makes WebKit read the
        // script up to its terminating NUL.
        webkit_web_view_evaluate_javascript(
            control->View(), script.c_str(), -1, nullptr, nullptr, nullptr,
            +[](GObject* view, GAsyncResult* result, gpointer data) {
                // Takes over the tag, so it is freed whether the script succeeded or failed.
                std::unique_ptr<std::string> tag(static_cast<std::string*>(data));
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
                // Stays as the answer when there is no value, for instance because the script
                // threw.
                std::string text = "!error";
                if (value) {
                    gchar* s = jsc_value_to_string(value);
                    text = s ? s : "";
                    g_free(s);
                    g_object_unref(value);
                }
                g_clear_error(&error);
                Send("evalresult " + *tag + " " + Escape(text));
            },
            tag);
    }
}

// Serves both the descriptor watch and the idle callbacks, so it ignores its arguments. New lines
// are put behind those already in g_queued before anything is handled, which keeps the shell's
// order.
gboolean OnReadable(gint, GIOCondition, gpointer) {
    if (!g_link->Fill(false)) {
        gtk_main_quit();  // the shell went away: so does this tab host
        return G_SOURCE_REMOVE;
    }
    while (auto line = g_link->NextLine()) g_queued.push_back(*line);
    while (!g_queued.empty()) {
        // Copied and popped before handling, because a handler that ends up waiting in Register or
        // ConfirmFillSite may push to the queue. The loop tests the queue afresh and picks such
        // lines up.
        std::string line = g_queued.front();
        g_queued.pop_front();
        HandleLine(line);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace
}  // namespace xyf

int main(int argc, char** argv) {
    using namespace xyf;
    const char* path = std::getenv("XYF_FIXTURE_SOCKET");
    if (argc < 3 || !path) {
        std::fprintf(stderr, "usage: XYF_FIXTURE_SOCKET=PATH %s CONTAINER LOCATION [USER]\n", argv[0]);
        return 2;
    }
    // Has to come before gtk_init, which opens the display with the backend chosen by then.
    ForceX11Backend();
    gtk_init(&argc, &argv);
    // Copied after gtk_init, which takes the options it handles itself out of argv.
    std::vector<std::string> args(argv, argv + argc);

    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure is zeroed and one byte is left uncopied, so the path stays NUL-terminated; a
    // longer path is cut at that length.
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("connect");
        return 1;
    }
    g_link = std::make_unique<fixture::Link>(fd);
    g_location = args[2];

    BrowserProcess process;
    process.args = args;
    process.channelFor = [](BrowserControl& control) { return std::make_unique<FixtureChannel>(control); };
    process.quit = [] { gtk_main_quit(); };
    // The process settings must be in place before Create, as they supply the channel through
    // which a control registers.
    SetBrowserProcess(process);

    // Location and optional user travel as one text split by a newline: "LOC" and "bob" become
    // "LOC\nbob".
    std::string launch = args[2];
    if (args.size() > 3) launch += "\n" + args[3];
    // Done before the watch is added: Register reads the socket itself while it waits for its
    // reply.
    BrowserControl::Create(launch, true);
    g_unix_fd_add(fd, G_IO_IN, OnReadable, nullptr);
    // Lines that came in with the registration reply.
    g_idle_add(+[](gpointer) -> gboolean {
        OnReadable(0, G_IO_IN, nullptr);
        return G_SOURCE_REMOVE;
    }, nullptr);
    gtk_main();
    return 0;
}
