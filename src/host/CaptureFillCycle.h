#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ControlLogic.h"
#include "host/HostChannel.h"
#include "protocol/Payloads.h"

namespace xyf {

// A control's exchange with its page's web-process extension: capture of a filled-in login
// (on the shell's command, or armed by the registration reply before the next navigation) and
// auto-fill of the shell's account on a timer after each committed page.
class CaptureFillCycle {
public:
    // The channel is looked at when a record goes out, so it may be made after this.
    CaptureFillCycle(WebKitWebView* view, ControlLogic& logic, const std::unique_ptr<HostChannel>& channel);
    ~CaptureFillCycle();
    CaptureFillCycle(const CaptureFillCycle&) = delete;
    CaptureFillCycle& operator=(const CaptureFillCycle&) = delete;

    // Arms capture for a reply that named a game.
    void Arm(const RegistrationReply& reply);
    // A top-level page was committed: there is a page to read, and auto-fill starts if due.
    void PageCommitted();
    // The page's web process ended: no page until the next commit, no auto-fill.
    void WebProcessEnded();
    // Holds a navigation while armed capture reads the page; false when there is nothing to
    // read and the navigation goes on at once.
    bool HoldNavigation(WebKitPolicyDecision* decision);
    // Asks the page now and waits for its answer while the main loop keeps running; true when
    // a record went to the shell.
    bool CaptureNow();
    // Requests in flight are cancelled and the auto-fill timer stops; nothing more is sent.
    void Stop();

private:
    struct PendingCapture;

    // Asks the page for a filled-in login form; done(sent) once the record went to the shell.
    void Capture(std::function<void(bool sent)> done);
    void SendCaptureRequest(PendingCapture* pending);
    void StartAutoFillTimer();
    void StopAutoFillTimer();
    void AutoFillTick();
    bool LogInAgain(const std::vector<std::string>& formOrigins);
    // The page's title now: which page a login form is on.
    std::string PageTitle() const;
    // Fills, asks the shell or refuses for the sites of the page's login forms.
    void DecideFill(const std::vector<std::string>& formOrigins);

    static void OnCaptureReply(GObject* view, GAsyncResult* result, gpointer data);
    static void OnLoginSitesReply(GObject* view, GAsyncResult* result, gpointer data);
    static void OnFillReply(GObject* view, GAsyncResult* result, gpointer data);

    WebKitWebView* view_;
    ControlLogic& logic_;
    const std::unique_ptr<HostChannel>& channel_;
    GCancellable* cancellable_ = nullptr;
    guint autoFillTimer_ = 0;
    bool hasDocument_ = false;  // a page has been committed in the current web process
};

}  // namespace xyf
