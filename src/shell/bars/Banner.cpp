#include "shell/bars/Banner.h"

namespace xyf {
namespace {

// Only web pages become tabs; a link to anything else from an advertisement goes nowhere.
bool IsWebAddress(const std::string& address) {
    const char* scheme = g_uri_peek_scheme(address.c_str());  // interned, lower case
    const std::string s = scheme ? scheme : "";
    return s == "http" || s == "https";
}

// The address a navigation asks for, or "".
std::string RequestedAddress(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

}  // namespace

Banner::Banner(WebKitWebContext* context, WebKitWebView* neighbour) {
    view_ = neighbour ? WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(neighbour))
                      : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    g_object_ref_sink(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_auto_load_images(settings, TRUE);
    webkit_settings_set_enable_media(settings, TRUE);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    gtk_widget_set_size_request(GTK_WIDGET(view_), kWidth, kHeight);
    g_signal_connect(view_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) -> gboolean {
                         return static_cast<Banner*>(self)->OnDecidePolicy(decision, type);
                     }),
                     this);
    // Presses that reach the page, before the page sees them: what may open a tab.
    auto pressed = +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
        static_cast<Banner*>(self)->popups_.Pressed();
        return FALSE;
    };
    g_signal_connect(view_, "button-press-event", G_CALLBACK(pressed), this);
    g_signal_connect(view_, "key-press-event", G_CALLBACK(pressed), this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
                         static_cast<Banner*>(self)->OnWebProcessTerminated(reason);
                     }),
                     this);
    widget_ = Glib::wrap(GTK_WIDGET(view_));
}

Banner::~Banner() {
    if (idle_) g_source_remove(idle_);
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(GTK_WIDGET(view_));
    g_object_unref(view_);
}

void Banner::Navigate(const std::string& address) {
    address_ = address;
    webkit_web_view_load_uri(view_, address.c_str());
}

void Banner::OnWebProcessTerminated(WebKitWebProcessTerminationReason reason) {
    // The process it shares with a tab may end with that tab's page. Once a minute at most, so
    // an advertisement that brings its process down does not start one process after another.
    constexpr gint64 kMinRestartGapUs = 60 * G_USEC_PER_SEC;
    const gint64 now = g_get_monotonic_time();
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || address_.empty()) return;
    if (lastRestart_ && now - lastRestart_ < kMinRestartGapUs) return;
    lastRestart_ = now;
    webkit_web_view_load_uri(view_, address_.c_str());
}

bool Banner::OnDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const bool gesture = webkit_navigation_action_is_user_gesture(action);
    const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    // The banner's page and its frames load by themselves; a link or a new window never loads in
    // the banner, it becomes a tab when a real press of the user's asked for it. A script's
    // click is a "link clicked" too, and every click inside one handler carries the gesture.
    if (!newWindow && !gesture &&
        webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
        return false;
    webkit_policy_decision_ignore(decision);
    if (popups_.Ask(gesture, 0).open) OpenLater(RequestedAddress(action));
    return true;
}

void Banner::OpenLater(const std::string& address) {
    if (!IsWebAddress(address)) return;
    pending_.push_back(address);
    if (idle_) return;
    idle_ = g_idle_add(+[](gpointer self) -> gboolean {
        auto* banner = static_cast<Banner*>(self);
        banner->idle_ = 0;
        banner->OpenPending();
        return G_SOURCE_REMOVE;
    }, this);
}

void Banner::OpenPending() {
    std::vector<std::string> addresses;
    addresses.swap(pending_);
    for (const std::string& address : addresses)
        if (onOpenLink) onOpenLink(address);
}

}  // namespace xyf
