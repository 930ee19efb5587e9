#include "host/BrowserControl.h"

#include "host/ExtensionMessages.h"
#include "platform/ProgramPaths.h"
#include "protocol/Messages.h"

#include <algorithm>
#include <utility>

namespace xyf {
namespace {

// How long a page may take to answer a capture before the navigation goes on without it.
constexpr guint kCaptureTimeoutMs = 5000;
// How long the first navigation waits for the shell to show the control; a tab that opens in
// the background loads after this.
constexpr guint kFirstNavigationWaitMs = 300;

BrowserProcess& Process() {
    static BrowserProcess process;
    return process;
}

std::vector<BrowserControl*>& Hosts() {
    static std::vector<BrowserControl*> hosts;
    return hosts;
}

// One web context for the whole process, over one ephemeral data manager: the process's
// controls share cookies, other processes never see them.
WebKitWebContext* ProcessContext() {
    static WebKitWebContext* context = [] {
        WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
        WebKitWebContext* made = webkit_web_context_new_with_website_data_manager(data);
        g_object_unref(data);
        const std::string folder = Process().extensionFolder.empty() ? ProgramFolder() + "webext"
                                                                      : Process().extensionFolder;
        webkit_web_context_set_web_extensions_directory(made, folder.c_str());
        return made;
    }();
    return context;
}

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
struct BrowserControl::PendingCapture {
    BrowserControl* self = nullptr;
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

void SetBrowserProcess(BrowserProcess process) { Process() = std::move(process); }

WebKitWebContext* BrowserContext() { return ProcessContext(); }

const std::vector<BrowserControl*>& BrowserControl::HostList() { return Hosts(); }

BrowserControl* BrowserControl::Create(const std::string& param, bool canClose, bool inHostList) {
    auto* control = new BrowserControl(canClose, nullptr);
    if (inHostList) Hosts().push_back(control);
    control->Start(param);
    return control;
}

BrowserControl::BrowserControl(bool canClose, WebKitWebView* related) : canClose_(canClose) {
    cancellable_ = g_cancellable_new();
    if (related) {
        view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(related));
    } else {
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ProcessContext(), nullptr));
    }
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);

    plug_ = gtk_plug_new(0);
    scrolled_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled_), GTK_WIDGET(view_));
    gtk_container_add(GTK_CONTAINER(plug_), scrolled_);
    gtk_widget_show_all(scrolled_);
    // The page is the plug's focus widget from the start: once the shell's socket takes the
    // focus, keys reach the field the page has focused (a check field after auto-fill).
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    SetDownloadOptions(downloadOptions_);
    SetUserInterfaceOptions(uiOptions_);
    // Unembedded and unmapped until the shell's socket takes it: no stray toplevel window.
    gtk_widget_realize(plug_);
    Connect();
}

BrowserControl::~BrowserControl() {
    closing_ = true;
    std::erase(Hosts(), this);
    g_cancellable_cancel(cancellable_);
    g_clear_object(&cancellable_);
    channel_.reset();  // it may still look at the view
    if (autoFillTimer_) g_source_remove(autoFillTimer_);
    if (refreshTimer_) g_source_remove(refreshTimer_);
    if (closeIdle_) g_source_remove(closeIdle_);
    if (firstNavigationTimer_) g_source_remove(firstNavigationTimer_);
    if (view_) g_signal_handlers_disconnect_by_data(view_, this);
    if (view_) g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
    if (plug_) {
        g_signal_handlers_disconnect_by_data(plug_, this);
        // A plug that a socket of this same process embeds is that socket's child: it leaves the
        // socket before it goes, or the socket's window keeps a stale focus chain into the page.
        GtkWidget* plug = plug_;
        g_object_ref(plug);
        if (GtkWidget* socket = gtk_widget_get_parent(plug)) gtk_container_remove(GTK_CONTAINER(socket), plug);
        gtk_widget_destroy(plug);
        g_object_unref(plug);
    }
}

void BrowserControl::SetDownloadOptions(const DownloadOptions& options) {
    downloadOptions_ = options;
    if (!view_) return;
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_auto_load_images(settings, options.Has(DownloadOption::DLCTL_DLIMAGES));
    webkit_settings_set_enable_javascript(settings, !options.Has(DownloadOption::DLCTL_NO_SCRIPTS));
    webkit_settings_set_enable_media(settings, options.Has(DownloadOption::DLCTL_VIDEOS) ||
                                                   options.Has(DownloadOption::DLCTL_BGSOUNDS));
}

void BrowserControl::SetUserInterfaceOptions(const UserInterfaceOptions& options) {
    uiOptions_ = options;
    if (!scrolled_) return;
    const GtkPolicyType policy = options.Has(UserInterfaceOption::SCROLL_NO) ? GTK_POLICY_EXTERNAL : GTK_POLICY_AUTOMATIC;
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_), policy, policy);
}

std::uint32_t BrowserControl::PlugId() const {
    return static_cast<std::uint32_t>(gtk_plug_get_id(GTK_PLUG(plug_)));
}

void BrowserControl::Connect() {
    // Runs before the plug's children go: the view is still there to be let go of.
    g_signal_connect(plug_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
        auto* control = static_cast<BrowserControl*>(self);
        control->plug_ = nullptr;
        if (!control->closing_) delete control;
    }), this);
    // The shell's socket went away: the tab is closed.
    g_signal_connect(plug_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
        static_cast<BrowserControl*>(self)->Close();
        return TRUE;
    }), this);
    g_signal_connect(plug_, "notify::embedded", G_CALLBACK(+[](GObject* plug, GParamSpec*, gpointer) {
        gboolean embedded = FALSE;
        g_object_get(plug, "embedded", &embedded, nullptr);
        if (embedded) gtk_widget_show(GTK_WIDGET(plug));
    }), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        static_cast<BrowserControl*>(self)->OnLoadChanged(event);
    }), this);
    g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
        static_cast<BrowserControl*>(self)->OnProgress();
    }), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
        static_cast<BrowserControl*>(self)->OnTitle();
    }), this);
    g_signal_connect(view_, "mouse-target-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self) {
                         static_cast<BrowserControl*>(self)->OnMouseTarget(hit);
                     }), this);
    g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed",
                     G_CALLBACK(+[](WebKitBackForwardList*, gpointer, gpointer, gpointer self) {
                         static_cast<BrowserControl*>(self)->OnHistoryChanged();
                     }), this);
    g_signal_connect(view_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                         return static_cast<BrowserControl*>(self)->OnDecidePolicy(decision, type);
                     }), this);
    g_signal_connect(view_, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer self) -> GtkWidget* {
                         return static_cast<BrowserControl*>(self)->OnCreate(action);
                     }), this);
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
        static_cast<BrowserControl*>(self)->OnPageClosed();
    }), this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                         static_cast<BrowserControl*>(self)->OnWebProcessTerminated();
                     }), this);
}

// Registration and the first navigation, as the control's window comes to life.
void BrowserControl::Start(const std::string& param) {
    windowText_ = param;
    if (Process().channelFor) channel_ = Process().channelFor(*this);
    const RegistrationReply reply = channel_ ? channel_->Register(param) : RegistrationReply{};
    if (reply.captureArmed) logic_.Arm(reply.checkField, reply.user, reply.password);
    windowText_ = reply.address;
    if (!reply.address.empty()) NavigateWhenShown(reply.address);
}

// The first page is laid out and painted once, at the size the shell gives it. Started while
// the plug is not yet on screen, it is laid out at a stand-in size first and its web process
// keeps the buffers of both sizes.
void BrowserControl::NavigateWhenShown(const std::string& address) {
    if (!view_ || gtk_widget_get_mapped(GTK_WIDGET(view_))) {
        Navigate(address);
        return;
    }
    firstAddress_ = address;
    firstNavigationTimer_ = g_timeout_add(kFirstNavigationWaitMs, +[](gpointer self) -> gboolean {
        auto* control = static_cast<BrowserControl*>(self);
        control->firstNavigationTimer_ = 0;
        control->StartFirstNavigation();
        return G_SOURCE_REMOVE;
    }, this);
    mapHandler_ = g_signal_connect(view_, "map", G_CALLBACK(+[](GtkWidget*, gpointer self) {
        static_cast<BrowserControl*>(self)->StartFirstNavigation();
    }), this);
}

void BrowserControl::StartFirstNavigation() {
    const std::string address = std::move(firstAddress_);
    Navigate(address);
}

void BrowserControl::Navigate(const std::string& address) {
    // Any navigation replaces a first one that is still waiting.
    firstAddress_.clear();
    if (firstNavigationTimer_) g_source_remove(firstNavigationTimer_);
    firstNavigationTimer_ = 0;
    if (mapHandler_ && view_) g_signal_handler_disconnect(view_, mapHandler_);
    mapHandler_ = 0;
    if (view_ && !address.empty()) webkit_web_view_load_uri(view_, address.c_str());
}

// ---- browser events ----

void BrowserControl::OnLoadChanged(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        hasDocument_ = true;
        // Only the top-level page reports here; frames do not.
        if (logic_.AutoFillDue()) StartAutoFillTimer();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        if (channel_) channel_->Progress(0, 0);
    }
}

void BrowserControl::OnProgress() {
    const double progress = webkit_web_view_get_estimated_load_progress(view_);
    if (channel_) channel_->Progress(static_cast<std::int64_t>(progress * 1000), 1000);
}

void BrowserControl::OnTitle() {
    const char* title = webkit_web_view_get_title(view_);
    windowText_ = title ? title : "";
    if (channel_) channel_->TitleChanged(windowText_);
}

void BrowserControl::OnMouseTarget(WebKitHitTestResult* hit) {
    std::string text;
    if (webkit_hit_test_result_context_is_link(hit)) {
        const char* uri = webkit_hit_test_result_get_link_uri(hit);
        text = uri ? uri : "";
    }
    if (text == statusText_) return;
    statusText_ = text;
    if (channel_) channel_->StatusTextChanged(text);
}

void BrowserControl::OnHistoryChanged() {
    if (logic_.SetBackPossible(webkit_web_view_can_go_back(view_)) && channel_)
        channel_->BackPossible(logic_.BackPossible());
    if (logic_.SetForwardPossible(webkit_web_view_can_go_forward(view_)) && channel_)
        channel_->ForwardPossible(logic_.ForwardPossible());
}

// Every navigation of the page or of a frame is held while armed capture reads the page, so
// the login is read before the page unloads.
bool BrowserControl::OnDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // Nothing that cannot be shown is saved behind the user's back.
        if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
            webkit_policy_decision_ignore(decision);
            return true;
        }
        return false;
    }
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

GtkWidget* BrowserControl::OnCreate(WebKitNavigationAction*) {
    // The page's new window becomes a further control of this process and a new tab; the
    // browser's own navigation fills it.
    auto* control = new BrowserControl(false, view_);
    Hosts().push_back(control);
    control->Start("");
    return GTK_WIDGET(control->view_);
}

void BrowserControl::OnPageClosed() {
    // window.close() from a page ends only a window the page opened itself; after the
    // browser's signal has returned.
    if (canClose_ || closeIdle_) return;
    closeIdle_ = g_idle_add(+[](gpointer self) -> gboolean {
        auto* control = static_cast<BrowserControl*>(self);
        control->closeIdle_ = 0;
        control->Close();
        return G_SOURCE_REMOVE;
    }, this);
}

void BrowserControl::OnWebProcessTerminated() {
    // The tab stays; a reload starts a fresh web process.
    hasDocument_ = false;
    if (autoFillTimer_) {
        g_source_remove(autoFillTimer_);
        autoFillTimer_ = 0;
    }
    if (channel_) channel_->Progress(0, 0);
}

// ---- capture and auto-fill ----

// Asks the web process to run the capture walk; a reply that does not come in time counts as
// nothing captured.
void BrowserControl::SendCaptureRequest(PendingCapture* pending) {
    pending->timeout = g_timeout_add(kCaptureTimeoutMs, +[](gpointer data) -> gboolean {
        auto* p = static_cast<PendingCapture*>(data);
        p->timeout = 0;
        p->Finish(false);
        p->Release();
        return G_SOURCE_REMOVE;
    }, pending);
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(kCaptureMessage, nullptr), cancellable_,
                                         &BrowserControl::OnCaptureReply, pending);
}

void BrowserControl::Capture(std::function<void(bool sent)> done) {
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

void BrowserControl::OnCaptureReply(GObject* view, GAsyncResult* result, gpointer data) {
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
        BrowserControl* self = pending->self;
        if (std::optional<CapturedLogin> login = ReadCaptureReply(parameters)) {
            if (!pending->automatic || self->logic_.CaptureArmed()) {
                if (pending->automatic) self->logic_.Disarm();
                if (self->channel_) self->channel_->SendCapturedAccount(login->user, login->password);
                sent = true;
            }
        }
    }
    if (parameters) g_variant_unref(parameters);
    pending->Finish(sent);
    pending->Release();
}

bool BrowserControl::CaptureNow() {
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

void BrowserControl::StartAutoFillTimer() {
    if (autoFillTimer_) g_source_remove(autoFillTimer_);
    autoFillTimer_ = g_timeout_add(kAutoFillPeriodMs, +[](gpointer self) -> gboolean {
        auto* control = static_cast<BrowserControl*>(self);
        control->autoFillTimer_ = 0;
        control->AutoFillTick();
        return G_SOURCE_REMOVE;
    }, this);
}

void BrowserControl::AutoFillTick() {
    if (!hasDocument_ || !view_) return;
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(kFillMessage, MakeFillRequest(logic_.Account())),
                                         cancellable_, &BrowserControl::OnFillReply, this);
}

void BrowserControl::OnFillReply(GObject* view, GAsyncResult* result, gpointer data) {
    bool cancelled = false;
    GVariant* parameters = ReplyParameters(view, result, cancelled);
    if (!cancelled) {
        auto* self = static_cast<BrowserControl*>(data);
        const FillResult fill = ReadFillReply(parameters).value_or(FillResult{});
        const bool complete = !webkit_web_view_is_loading(self->view_);
        if (self->logic_.AfterFill(fill.userWritten, fill.passwordUsed, fill.userUsed, complete))
            self->StartAutoFillTimer();
    }
    if (parameters) g_variant_unref(parameters);
}

// ---- shell commands ----

std::int64_t BrowserControl::HostCommand(std::uint64_t wParam, std::int64_t code) {
    return logic_.Execute(wParam, code, Actions());
}

CommandActions BrowserControl::Actions() {
    CommandActions actions;
    actions.goBack = [this] { GoBack(); };
    actions.goForward = [this] { GoForward(); };
    actions.stop = [this] { StopLoading(); };
    actions.reload = [this] { Reload(); };
    actions.capture = [this] { return CaptureNow(); };
    actions.startRefreshTimer = [this](unsigned periodMs) { StartRefreshTimer(periodMs); };
    actions.stopRefreshTimer = [this] { StopRefreshTimer(); };
    return actions;
}

void BrowserControl::GoBack() { if (view_) webkit_web_view_go_back(view_); }
void BrowserControl::GoForward() { if (view_) webkit_web_view_go_forward(view_); }
void BrowserControl::StopLoading() {
    if (!view_) return;
    webkit_web_view_stop_loading(view_);
    // A load stopped before its request went out ends without any load event; the track goes
    // all the same.
    if (channel_) channel_->Progress(0, 0);
}
void BrowserControl::Reload() { if (view_) webkit_web_view_reload(view_); }
void BrowserControl::TerminateWebProcess() { if (view_) webkit_web_view_terminate_web_process(view_); }

void BrowserControl::StartRefreshTimer(unsigned periodMs) {
    StopRefreshTimer();
    refreshTimer_ = g_timeout_add(periodMs, +[](gpointer self) -> gboolean {
        static_cast<BrowserControl*>(self)->Reload();
        return G_SOURCE_CONTINUE;
    }, this);
}

void BrowserControl::StopRefreshTimer() {
    if (refreshTimer_) g_source_remove(refreshTimer_);
    refreshTimer_ = 0;
}

void BrowserControl::Duplicate() {
    const std::vector<std::string>& args = Process().args;
    if (args.size() >= 3) {
        // A tab host: a new process for the same location, without the account, with cookies
        // of its own.
        const std::string program = ExecutablePath();
        const char* argv[] = {program.c_str(), args[1].c_str(), args[2].c_str(), nullptr};
        g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                      nullptr);
        return;
    }
    // Inside the shell: a further control on the same page, sharing the shell's cookies.
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    const std::string address = uri ? uri : "";
    auto* control = new BrowserControl(false, view_);
    control->Start("");
    if (!address.empty()) control->NavigateWhenShown(address);
}

void BrowserControl::Close() {
    if (closing_) return;
    if (canClose_ && Process().quit) Process().quit();
    delete this;
}

}  // namespace xyf
