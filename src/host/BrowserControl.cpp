#include "host/BrowserControl.h"

#include "host/PageSnapshot.h"
#include "host/TabHostDuplicate.h"
#include "platform/ProgramPaths.h"

#include <algorithm>
#include <utility>

namespace xyf {
namespace {

// How long the first navigation waits for the shell to show the control; a tab that opens in
// the background loads after this.
constexpr guint kFirstNavigationWaitMs = 300;

std::vector<BrowserControl*>& Hosts() {
    static std::vector<BrowserControl*> hosts;
    return hosts;
}

std::vector<BrowserControl*>& AllControls() {
    static std::vector<BrowserControl*> controls;
    return controls;
}

}  // namespace

WebKitWebContext* BrowserContext() { return BrowserView::SharedContext(); }

const std::vector<BrowserControl*>& BrowserControl::HostList() { return Hosts(); }

const std::vector<BrowserControl*>& BrowserControl::Controls() { return AllControls(); }

BrowserControl* BrowserControl::Create(const std::string& param, bool canClose, bool inHostList) {
    auto* control = new BrowserControl(canClose, nullptr);
    if (inHostList) Hosts().push_back(control);
    control->Start(param);
    return control;
}

BrowserControl::BrowserControl(bool canClose, WebKitWebView* related)
    : canClose_(canClose),
      view_(related, downloadOptions_, uiOptions_),
      capture_(view_.View(), logic_, channel_),
      signals_(*this) {
    AllControls().push_back(this);
    signals_.Connect();
}

BrowserControl::~BrowserControl() {
    closing_ = true;
    std::erase(Hosts(), this);
    std::erase(AllControls(), this);
    capture_.Stop();
    channel_.reset();  // it may still look at the view
    StopRefreshTimer();
    CancelFirstNavigation();
    signals_.Disconnect();
    view_.DestroyPlug();
}

BrowserControl* BrowserControl::OpenRelated(bool inHostList) {
    auto* control = new BrowserControl(false, View());
    if (inHostList) Hosts().push_back(control);
    control->Start("");
    return control;
}

void BrowserControl::SetDownloadOptions(const DownloadOptions& options) {
    downloadOptions_ = options;
    view_.ApplyDownloadOptions(options);
}

void BrowserControl::SetUserInterfaceOptions(const UserInterfaceOptions& options) {
    uiOptions_ = options;
    view_.ApplyUserInterfaceOptions(options);
}

std::uint32_t BrowserControl::PlugId() const { return view_.PlugId(); }

// Registration and the first navigation, as the control's window comes to life.
void BrowserControl::Start(const std::string& param) {
    windowText_ = param;
    const BrowserProcess& process = CurrentBrowserProcess();
    if (process.channelFor) channel_ = process.channelFor(*this);
    const RegistrationReply reply = channel_ ? channel_->Register(param) : RegistrationReply{};
    capture_.Arm(reply);
    // The launch's own control (not a page's new window) asks for its account's setup before
    // its first request goes out.
    if (channel_ && !param.empty() && !reply.address.empty())
        if (const std::optional<SessionSetup> setup = channel_->AskSessionSetup()) ApplySessionSetup(*setup);
    windowText_ = reply.address;
    if (!reply.address.empty()) NavigateWhenShown(reply.address);
}

void BrowserControl::ApplySessionSetup(const SessionSetup& setup) {
    logic_.EnableRelogin(setup.relogin);
    if (!setup.userAgent.empty() && View())
        webkit_settings_set_user_agent(webkit_web_view_get_settings(View()), setup.userAgent.c_str());
    if (setup.proxy.empty()) return;
    const ProxyParse parsed = ParseProxyAddress(setup.proxy);
    if (!parsed.address) return;
    const std::string uri = ProxyUri(*parsed.address, setup.proxyUser, setup.proxyPassword);
    // Every request of this process goes through it, loopback ones included.
    const char* const noIgnoredHosts[] = {nullptr};
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(uri.c_str(), noIgnoredHosts);
    webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(BrowserContext()),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    // A proxy that asks for its login (HTTP proxies do, over the network stack's head) gets the
    // account's, once; a second ask means it was refused and goes to the page as an error.
    if (setup.proxyUser.empty()) return;
    static SessionSetup credentials;
    credentials = setup;
    g_signal_connect(View(), "authenticate", G_CALLBACK(+[](WebKitWebView*, WebKitAuthenticationRequest* request,
                                                            gpointer) -> gboolean {
        if (!webkit_authentication_request_is_for_proxy(request)) return FALSE;
        if (webkit_authentication_request_is_retry(request)) {
            webkit_authentication_request_cancel(request);
            return TRUE;
        }
        WebKitCredential* login = webkit_credential_new(credentials.proxyUser.c_str(), credentials.proxyPassword.c_str(),
                                                        WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
        webkit_authentication_request_authenticate(request, login);
        webkit_credential_free(login);
        return TRUE;
    }), nullptr);
}

// The first page is laid out and painted once, at the size the shell gives it. Started while
// the plug is not yet on screen, it is laid out at a stand-in size first and its web process
// keeps the buffers of both sizes.
void BrowserControl::NavigateWhenShown(const std::string& address) {
    if (!View() || gtk_widget_get_mapped(GTK_WIDGET(View()))) {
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
    mapHandler_ = g_signal_connect(View(), "map", G_CALLBACK(+[](GtkWidget*, gpointer self) {
        static_cast<BrowserControl*>(self)->StartFirstNavigation();
    }), this);
}

void BrowserControl::StartFirstNavigation() {
    const std::string address = std::move(firstAddress_);
    Navigate(address);
}

void BrowserControl::CancelFirstNavigation() {
    firstAddress_.clear();
    if (firstNavigationTimer_) g_source_remove(firstNavigationTimer_);
    firstNavigationTimer_ = 0;
    if (mapHandler_ && View()) g_signal_handler_disconnect(View(), mapHandler_);
    mapHandler_ = 0;
}

void BrowserControl::Navigate(const std::string& address) {
    // Any navigation replaces a first one that is still waiting.
    CancelFirstNavigation();
    if (View() && !address.empty()) webkit_web_view_load_uri(View(), address.c_str());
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
    actions.setMuted = [this](bool muted) { SetMuted(muted); };
    actions.setZoom = [this](int percent) { SetZoom(percent); };
    return actions;
}

void BrowserControl::GoBack() { if (View()) webkit_web_view_go_back(View()); }
void BrowserControl::GoForward() { if (View()) webkit_web_view_go_forward(View()); }
void BrowserControl::StopLoading() {
    if (!View()) return;
    webkit_web_view_stop_loading(View());
    // A load stopped before its request went out ends without any load event; the track goes
    // all the same.
    if (channel_) channel_->Progress(0, 0);
}
void BrowserControl::Reload() { if (View()) webkit_web_view_reload(View()); }
void BrowserControl::TerminateWebProcess() { if (View()) webkit_web_view_terminate_web_process(View()); }
bool BrowserControl::CaptureNow() { return capture_.CaptureNow(); }

void BrowserControl::SetMuted(bool muted) {
    if (View()) webkit_web_view_set_is_muted(View(), muted);
}

void BrowserControl::SetZoom(int percent) {
    if (View()) webkit_web_view_set_zoom_level(View(), percent / 100.0);
}

std::int64_t BrowserControl::Snapshot(const std::string& path) {
    return View() ? SaveSnapshot(View(), path) : SNAPSHOT_NO_PICTURE;
}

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
    const TabHostDuplicate duplicate(CurrentBrowserProcess().args);
    if (duplicate.OfTabHost()) {
        duplicate.Spawn(ExecutablePath());
        return;
    }
    // Inside the shell: a further control on the same page, sharing the shell's cookies.
    const char* uri = View() ? webkit_web_view_get_uri(View()) : nullptr;
    const std::string address = uri ? uri : "";
    BrowserControl* control = OpenRelated(false);
    if (!address.empty()) control->NavigateWhenShown(address);
}

void BrowserControl::Close() {
    if (closing_) return;
    const BrowserProcess& process = CurrentBrowserProcess();
    if (canClose_ && process.quit) process.quit();
    delete this;
}

}  // namespace xyf
