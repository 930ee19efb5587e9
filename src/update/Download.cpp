/*
 * Fetches one address over HTTP on the GLib main loop, into a file or into memory, and reports the
 * outcome through the owner's callbacks. Start sends the request, OnSent checks the reply, then
 * ReadMore and OnRead alternate until Complete or Fail ends it. All of them share one State, kept
 * alive by a reference in each pending call. Its owner pointer says whether anyone is still to be
 * told: it is cleared before a final callback and on abort, so at most one outcome is reported.
 */
#include "update/Download.h"

#include "platform/FileIo.h"

#include <libsoup/soup.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace xyf {

struct Download::State {
    Options options;
    Download* owner = nullptr;  // null once the download was aborted or destroyed
    SoupSession* session = nullptr;
    SoupMessage* message = nullptr;
    GCancellable* cancellable = nullptr;
    GInputStream* body = nullptr;
    bool started = false;
    bool finished = false;
    bool paused = false;
    bool reading = false;  // a read is under way
    // Has a meaning just when totalKnown is set; a reply without a content length leaves it at 0.
    std::uint64_t total = 0;
    bool totalKnown = false;
    std::uint64_t read = 0;
    // Open while a file target is being written; -1 sends the body to text instead.
    int fd = -1;
    std::string tempPath;
    std::string text;

    ~State() { Release(); }

    // The partial file, closed and deleted.
    void DropFile() {
        // Resetting fd and tempPath makes a repeated call harmless: Abort, Release and the
        // destructor may each reach this for the same state.
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!tempPath.empty()) {
            ::unlink(tempPath.c_str());
            tempPath.clear();
        }
    }

    void Release() {
        DropFile();
        if (body) g_clear_object(&body);
        if (message) g_clear_object(&message);
        if (cancellable) g_clear_object(&cancellable);
        if (session) g_clear_object(&session);
    }
};

namespace {

using StatePtr = std::shared_ptr<Download::State>;

// An asynchronous call holds its own reference to the state, so a callback that comes after the
// owner is gone finds the state intact and only cleans up.
gpointer Hold(const StatePtr& state) { return new StatePtr(state); }
// Must run exactly once for each Hold: it frees the heap copy and hands its reference to the
// callback, which keeps the state alive until that callback returns.
StatePtr Take(gpointer data) {
    std::unique_ptr<StatePtr> held(static_cast<StatePtr*>(data));
    return *held;
}

void ReadMore(const StatePtr& s);

// Ends the download before telling anyone. The handler comes last because it may destroy the
// Download; by then nothing here needs the owner, and Running is already false.
void Fail(const StatePtr& s, const std::string& reason) {
    Download* owner = s->owner;
    s->finished = true;
    s->owner = nullptr;
    if (s->cancellable) g_cancellable_cancel(s->cancellable);
    s->Release();
    if (owner && owner->onError) owner->onError(reason);
}

// A temporary file beside the target, named as the program's other whole-file writes name
// theirs, so a start after a crash removes it.
bool OpenTemp(Download::State& s) {
    std::string name;
    const int fd = CreateTempFileBeside(s.options.toFile, name);
    if (fd < 0) return false;
    // The umask can be read just by setting it, so it is put back at once. The file then gets
    // ordinary permissions: a mask of 022 gives 0644, and 077 gives 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0644 & ~mask);
    s.fd = fd;
    s.tempPath = name;
    return true;
}

void Complete(const StatePtr& s) {
    Download* owner = s->owner;
    s->finished = true;
    s->owner = nullptr;
    // A connection closed early can look like a normal end, so 900 of 1000 announced bytes is an
    // error. The owner is put back first because Fail takes it from the state.
    if (s->totalKnown && s->read < s->total) {
        s->owner = owner;
        Fail(s, "the body ended after " + std::to_string(s->read) + " of " + std::to_string(s->total) + " bytes");
        return;
    }
    const std::uint64_t size = s->read;
    if (!s->options.toFile.empty()) {
        // The data is flushed before the rename, so the target name does not come to stand for
        // contents that have not reached the disk. Until the rename, an existing target stays
        // untouched.
        const bool flushed = ::fsync(s->fd) == 0;
        const bool closed = ::close(s->fd) == 0;
        s->fd = -1;
        if (!flushed || !closed || ::rename(s->tempPath.c_str(), s->options.toFile.c_str()) != 0) {
            const std::string reason = std::string("cannot store ") + s->options.toFile + ": " + std::strerror(errno);
            s->owner = owner;
            Fail(s, reason);
            return;
        }
        // The temporary name no longer exists after the rename; clearing it keeps Release from
        // trying to unlink it.
        s->tempPath.clear();
        const std::string file = s->options.toFile;
        s->Release();
        if (owner && owner->onDoneFile) owner->onDoneFile(file, size);
    } else {
        std::string text = std::move(s->text);
        s->Release();
        if (owner && owner->onDoneText) owner->onDoneText(text);
    }
}

void OnRead(GObject* source, GAsyncResult* result, gpointer data) {
    StatePtr s = Take(data);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    s->reading = false;
    // Aborted while the read was under way: the result is freed and nobody is called.
    if (!s->owner) {
        if (bytes) g_bytes_unref(bytes);
        g_clear_error(&error);
        return;
    }
    if (!bytes) {
        const std::string reason = error ? error->message : "read failed";
        g_clear_error(&error);
        Fail(s, reason);
        return;
    }
    gsize n = 0;
    const char* p = static_cast<const char*>(g_bytes_get_data(bytes, &n));
    // An empty block is how the stream signals its end.
    if (n == 0) {
        g_bytes_unref(bytes);
        Complete(s);
        return;
    }
    s->read += n;
    // Checked before storing, so a body of unknown length stops at the limit too. With a limit of
    // 100, byte 100 is accepted and byte 101 fails the download.
    if (s->read > s->options.maxBytes) {
        g_bytes_unref(bytes);
        Fail(s, "the body is larger than " + std::to_string(s->options.maxBytes) + " bytes");
        return;
    }
    const bool stored = s->fd >= 0 ? WriteAll(s->fd, std::string_view(p, n)) : (s->text.append(p, n), true);
    g_bytes_unref(bytes);
    if (!stored) {
        Fail(s, std::string("cannot write ") + s->tempPath + ": " + std::strerror(errno));
        return;
    }
    if (s->totalKnown && s->owner->onProgress) {
        s->owner->onProgress(s->total, s->read);
        if (!s->owner) return;  // aborted or destroyed by the handler
    }
    ReadMore(s);
}

// The one place reads start. The reading flag keeps a second one from overlapping, for example
// when a progress handler resumes the download and OnRead then calls here as well.
void ReadMore(const StatePtr& s) {
    if (s->paused || s->reading || s->finished || !s->body) return;
    s->reading = true;
    g_input_stream_read_bytes_async(s->body, 64 * 1024, G_PRIORITY_DEFAULT, s->cancellable, OnRead, Hold(s));
}

void OnSent(GObject* source, GAsyncResult* result, gpointer data) {
    StatePtr s = Take(data);
    GError* error = nullptr;
    GInputStream* body = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (!s->owner) {
        if (body) g_object_unref(body);
        g_clear_error(&error);
        return;
    }
    if (!body) {
        const std::string reason = error ? error->message : "no response";
        g_clear_error(&error);
        Fail(s, reason);
        return;
    }
    s->body = body;
    const guint status = soup_message_get_status(s->message);
    // Just 2xx replies count as success; the body of an error page is not stored.
    if (status < 200 || status > 299) {
        Fail(s, "HTTP status " + std::to_string(status));
        return;
    }
    SoupMessageHeaders* headers = soup_message_get_response_headers(s->message);
    // Without a content length there is no progress report and no check for a short body, just the
    // running size limit.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
        s->totalKnown = true;
        s->total = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
        if (s->total > s->options.maxBytes) {
            Fail(s, "the body is larger than " + std::to_string(s->options.maxBytes) + " bytes");
            return;
        }
    }
    // Left until status and size have passed, so a refused reply creates no file.
    if (!s->options.toFile.empty() && !OpenTemp(*s)) {
        Fail(s, std::string("cannot create a file beside ") + s->options.toFile + ": " + std::strerror(errno));
        return;
    }
    ReadMore(s);
}

gboolean ReportLater(gpointer data) {
    StatePtr s = Take(data);
    // The owner may have aborted between Start and this idle call.
    if (s->owner) Fail(s, "not an HTTP address: " + s->options.address);
    return G_SOURCE_REMOVE;
}

}  // namespace

Download::Download(Options options) : state_(std::make_shared<State>()) {
    state_->options = std::move(options);
    state_->owner = this;
}

Download::~Download() { Abort(); }

void Download::Start() {
    State& s = *state_;
    // One object serves one download: a second Start, or one after Abort, does nothing.
    if (s.started || !s.owner) return;
    s.started = true;
    s.message = soup_message_new("GET", s.options.address.c_str());
    if (!s.message) {
        // Reported from the main loop like every other outcome, never from inside Start.
        g_idle_add(ReportLater, Hold(state_));
        return;
    }
    s.session = soup_session_new_with_options("timeout", s.options.timeoutSeconds, "idle-timeout",
                                              s.options.timeoutSeconds, "user-agent", "UtilMind HTTPGet", nullptr);
    SoupMessageHeaders* request = soup_message_get_request_headers(s.message);
    soup_message_headers_replace(request, "Accept", "*/*");
    soup_message_headers_replace(request, "Cache-Control", "no-cache");
    soup_message_headers_replace(request, "Pragma", "no-cache");
    s.cancellable = g_cancellable_new();
    soup_session_send_async(s.session, s.message, G_PRIORITY_DEFAULT, s.cancellable, OnSent, Hold(state_));
}

// Pausing does not cancel a read already under way; its block is still stored and the next one
// waits. If set before the reply arrives, the body stays unread until resumed.
void Download::SetPaused(bool paused) {
    state_->paused = paused;
    if (!paused && state_->owner) ReadMore(state_);
}

bool Download::Paused() const { return state_->paused; }

// Silences the callbacks first and then cancels. Just the partial file goes at once; the network
// objects are released with the last reference to the state.
void Download::Abort() {
    State& s = *state_;
    if (!s.owner) return;
    s.owner = nullptr;
    s.finished = true;
    if (s.cancellable) g_cancellable_cancel(s.cancellable);
    // The pending callbacks hold the state; they find no owner and release nothing twice.
    s.DropFile();
}

// A paused download still counts as running.
bool Download::Running() const { return state_->started && !state_->finished; }

const Download::Options& Download::Settings() const { return state_->options; }

}  // namespace xyf
