#include "host/CaptureFillCycle.h"

#include "host/ExtensionMessages.h"
#include "protocol/Messages.h"

#include <optional>
#include <utility>

namespace xyf {
namespace {

// How long a page may take to answer a capture before the navigation goes on without it.
constexpr guint kCaptureTimeoutMs = 5000;

bool IsCancelled(const GError* error) {
    return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

// The parameters of a user-message reply, or nullptr.
GVariant* ReplyParameters(GObject* view, GAsyncResult* result, bool& cancelled) {
    GError* error = nullptr;
    WebKitUserMessage* reply =
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
    cancelled = IsCancelled(error);
    g_clear_error(&error);
    if (!reply) return nullptr;
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    if (parameters) g_variant_ref(parameters);
    g_object_unref(reply);
    return parameters;
}

}  // namespace

// One capture request in flight; finished once, by the page's answer or by the timeout.
struct CaptureFillCycle::PendingCapture {
    CaptureFillCycle* self = nullptr;
    bool automatic = false;  // a navigation's capture: only while armed, and it disarms
    std::function<void(bool)> done;
    guint timeout = 0;
    bool finished = false;
    int holders = 2;  // the reply callback and the timeout

    void Finish(bool sent) {
        if (finished) return;
        finished = true;
        auto callback = std::move(done);
        if (callback) callback(sent);
    }
    void Release() {
        if (--holders == 0) delete this;
    }
};

CaptureFillCycle::CaptureFillCycle(WebKitWebView* view, ControlLogic& logic,
                                   const std::unique_ptr<HostChannel>& channel)
    : view_(view), logic_(logic), channel_(channel), cancellable_(g_cancellable_new()) {}

CaptureFillCycle::~CaptureFillCycle() { Stop(); }

void CaptureFillCycle::Stop() {
    // A reply of a cancelled request no longer looks at this cycle.
    if (cancellable_) g_cancellable_cancel(cancellable_);
    g_clear_object(&cancellable_);
    StopAutoFillTimer();
}

void CaptureFillCycle::Arm(const RegistrationReply& reply) {
    if (reply.captureArmed) logic_.Arm(reply.checkField, reply.user, reply.logins);
}

void CaptureFillCycle::PageCommitted() {
    hasDocument_ = true;
    if (logic_.AutoFillDue() || logic_.ReloginWatching()) StartAutoFillTimer();
}

void CaptureFillCycle::WebProcessEnded() {
    hasDocument_ = false;
    StopAutoFillTimer();
}

// ---- capture ----

bool CaptureFillCycle::HoldNavigation(WebKitPolicyDecision* decision) {
    // Before the first document (or after a crash) there is no page to read.
    if (!logic_.CaptureArmed() || !hasDocument_) return false;
    g_object_ref(decision);
    auto* pending = new PendingCapture;
    pending->self = this;
    pending->automatic = true;
    pending->done = [decision](bool) {
        webkit_policy_decision_use(decision);
        g_object_unref(decision);
    };
    SendCaptureRequest(pending);
    return true;
}

// Asks the web process to run the capture walk; a reply that does not come in time counts as
// nothing captured.
void CaptureFillCycle::SendCaptureRequest(PendingCapture* pending) {
    pending->timeout = g_timeout_add(kCaptureTimeoutMs, +[](gpointer data) -> gboolean {
        auto* p = static_cast<PendingCapture*>(data);
        p->timeout = 0;
        p->Finish(false);
        p->Release();
        return G_SOURCE_REMOVE;
    }, pending);
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(kCaptureMessage, nullptr), cancellable_,
                                         &CaptureFillCycle::OnCaptureReply, pending);
}

void CaptureFillCycle::Capture(std::function<void(bool sent)> done) {
    // No page to read; a message now would start a web process without one.
    if (!hasDocument_ || !view_) {
        done(false);
        return;
    }
    auto* pending = new PendingCapture;
    pending->self = this;
    pending->done = std::move(done);
    SendCaptureRequest(pending);
}

void CaptureFillCycle::OnCaptureReply(GObject* view, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<PendingCapture*>(data);
    bool cancelled = false;
    GVariant* parameters = ReplyParameters(view, result, cancelled);
    if (pending->timeout) {
        g_source_remove(pending->timeout);
        pending->timeout = 0;
        pending->Release();
    }
    bool sent = false;
    // A cancelled request belongs to a control that is gone; a late one was already given up.
    if (!cancelled && !pending->finished) {
        CaptureFillCycle* self = pending->self;
        if (std::optional<CapturedLogin> login = ReadCaptureReply(parameters)) {
            if (!pending->automatic || self->logic_.CaptureArmed()) {
                if (pending->automatic) self->logic_.Disarm();
                if (self->channel_) self->channel_->SendCapturedAccount(login->user, login->password, login->origin);
                sent = true;
            }
        }
    }
    if (parameters) g_variant_unref(parameters);
    pending->Finish(sent);
    pending->Release();
}

bool CaptureFillCycle::CaptureNow() {
    bool finished = false;
    bool sent = false;
    Capture([&finished, &sent](bool result) {
        sent = result;
        finished = true;
    });
    // The shell waits in its send meanwhile; the page answers through this loop.
    while (!finished) g_main_context_iteration(nullptr, TRUE);
    return sent;
}

// ---- auto-fill ----

void CaptureFillCycle::StartAutoFillTimer() {
    StopAutoFillTimer();
    autoFillTimer_ = g_timeout_add(kAutoFillPeriodMs, +[](gpointer self) -> gboolean {
        auto* cycle = static_cast<CaptureFillCycle*>(self);
        cycle->autoFillTimer_ = 0;
        cycle->AutoFillTick();
        return G_SOURCE_REMOVE;
    }, this);
}

void CaptureFillCycle::StopAutoFillTimer() {
    if (autoFillTimer_) g_source_remove(autoFillTimer_);
    autoFillTimer_ = 0;
}

// A tick first asks the page which sites its login forms belong to; no password leaves the
// control before one of them is the password's own site.
void CaptureFillCycle::AutoFillTick() {
    if (!hasDocument_ || !view_) return;
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(kLoginSitesMessage, nullptr), cancellable_,
                                         &CaptureFillCycle::OnLoginSitesReply, this);
}

void CaptureFillCycle::OnLoginSitesReply(GObject* view, GAsyncResult* result, gpointer data) {
    bool cancelled = false;
    GVariant* parameters = ReplyParameters(view, result, cancelled);
    if (!cancelled) {
        auto* self = static_cast<CaptureFillCycle*>(data);
        self->DecideFill(ReadLoginSitesReply(parameters).value_or(std::vector<std::string>{}));
    }
    if (parameters) g_variant_unref(parameters);
}

std::string CaptureFillCycle::PageTitle() const {
    const gchar* title = view_ ? webkit_web_view_get_title(view_) : nullptr;
    return title ? title : "";
}

// The login form is back after our own submit: the game ended the session, or the login failed.
// False when there is nothing to fill now.
bool CaptureFillCycle::LogInAgain(const std::vector<std::string>& formOrigins) {
    if (logic_.DecideRelogin(formOrigins).step != FillDecision::Step::kFill) {
        // The form may not be there yet while the page loads.
        if (webkit_web_view_is_loading(view_)) StartAutoFillTimer();
        return false;
    }
    switch (logic_.LoginFormBack(ReloginRule::Clock::now(), PageTitle())) {
    case ReloginRule::Verdict::kLogIn: return true;
    case ReloginRule::Verdict::kGiveUp:
        if (channel_) channel_->StatusTextChanged(kReloginFailedText);
        return false;
    case ReloginRule::Verdict::kNothing: return false;
    }
    return false;
}

void CaptureFillCycle::DecideFill(const std::vector<std::string>& formOrigins) {
    if (!logic_.AutoFillDue() && (!logic_.ReloginWatching() || !LogInAgain(formOrigins))) return;
    FillDecision decision = logic_.DecideFill(formOrigins);
    if (decision.step == FillDecision::Step::kAsk) {
        // Asked once: yes ties the password to this site, no ends auto-fill in this control.
        if (channel_ && channel_->ConfirmFillSite(decision.pageOrigin)) {
            logic_.RecordSite(decision.login, decision.pageOrigin);
            decision.step = FillDecision::Step::kFill;
        } else {
            logic_.GiveUpFill();
            return;
        }
        // The page may have gone while the shell asked.
        if (!hasDocument_ || !view_) return;
    }
    if (decision.step == FillDecision::Step::kFill) {
        logic_.Choose(decision.login);
        webkit_web_view_send_message_to_page(view_,
                                             webkit_user_message_new(kFillMessage, MakeFillRequest(logic_.Account())),
                                             cancellable_, &CaptureFillCycle::OnFillReply, this);
        return;
    }
    if (decision.step == FillDecision::Step::kRefuse && channel_ && logic_.FirstRefusal(decision.pageOrigin))
        channel_->StatusTextChanged(RefusedFillText(decision.pageOrigin, decision.accountOrigin));
    if (logic_.AfterFill(false, false, false, !webkit_web_view_is_loading(view_))) StartAutoFillTimer();
}

void CaptureFillCycle::OnFillReply(GObject* view, GAsyncResult* result, gpointer data) {
    bool cancelled = false;
    GVariant* parameters = ReplyParameters(view, result, cancelled);
    if (!cancelled) {
        auto* self = static_cast<CaptureFillCycle*>(data);
        const FillResult fill = ReadFillReply(parameters).value_or(FillResult{});
        const bool complete = !webkit_web_view_is_loading(self->view_);
        if (fill.passwordUsed) self->logic_.FillSubmitted(ReloginRule::Clock::now(), self->PageTitle());
        if (self->logic_.AfterFill(fill.userWritten, fill.passwordUsed, fill.userUsed, complete))
            self->StartAutoFillTimer();
    }
    if (parameters) g_variant_unref(parameters);
}

}  // namespace xyf
