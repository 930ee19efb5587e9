#include "host/BrowserSignals.h"

#include "host/BrowserControl.h"
#include "protocol/Messages.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace xyf {

BrowserSignals::BrowserSignals(BrowserControl& control) : control_(control) {}

BrowserSignals::~BrowserSignals() { Disconnect(); }

void BrowserSignals::Connect() {
    GtkWidget* plug = control_.view_.Plug();
    WebKitWebView* view = control_.view_.View();
    connected_ = true;
    // Runs before the plug's children go: the view is still there to be let go of.
    g_signal_connect(plug, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
        static_cast<BrowserSignals*>(self)->OnPlugDestroyed();
    }), this);
    // The shell's socket went away: the tab is closed.
    g_signal_connect(plug, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
        static_cast<BrowserSignals*>(self)->control_.Close();
        return TRUE;
    }), this);
    // Before the page: the keys the program keeps from it.
    g_signal_connect(plug, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
        return static_cast<BrowserSignals*>(self)->OnKeyPress(*e);
    }), this);
    g_signal_connect(plug, "notify::embedded", G_CALLBACK(+[](GObject* p, GParamSpec*, gpointer) {
        gboolean embedded = FALSE;
        g_object_get(p, "embedded", &embedded, nullptr);
        if (embedded) gtk_widget_show(GTK_WIDGET(p));
    }), this);
    // Ctrl with the wheel zooms; the page does not scroll for it.
    g_signal_connect(view, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEventScroll* e, gpointer self) -> gboolean {
        return static_cast<BrowserSignals*>(self)->OnScroll(*e);
    }), this);
    for (const char* property : {"notify::is-playing-audio", "notify::is-muted"})
        g_signal_connect(view, property, G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
            static_cast<BrowserSignals*>(self)->OnAudioChanged();
        }), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        static_cast<BrowserSignals*>(self)->OnLoadChanged(event);
    }), this);
    g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
        static_cast<BrowserSignals*>(self)->OnProgress();
    }), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
        static_cast<BrowserSignals*>(self)->OnTitle();
    }), this);
    g_signal_connect(view, "mouse-target-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer self) {
                         static_cast<BrowserSignals*>(self)->OnMouseTarget(hit);
                     }), this);
    g_signal_connect(webkit_web_view_get_back_forward_list(view), "changed",
                     G_CALLBACK(+[](WebKitBackForwardList*, gpointer, gpointer, gpointer self) {
                         static_cast<BrowserSignals*>(self)->OnHistoryChanged();
                     }), this);
    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                         return static_cast<BrowserSignals*>(self)->OnDecidePolicy(decision, type);
                     }), this);
    g_signal_connect(view, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer self) -> GtkWidget* {
                         return static_cast<BrowserSignals*>(self)->OnCreate(action);
                     }), this);
    // Presses that reach the page, before the page sees them: what may open a window.
    auto pressed = +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
        static_cast<BrowserSignals*>(self)->popups_.Pressed();
        return FALSE;
    };
    g_signal_connect(view, "button-press-event", G_CALLBACK(pressed), this);
    g_signal_connect(view, "key-press-event", G_CALLBACK(pressed), this);
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
        static_cast<BrowserSignals*>(self)->OnPageClosed();
    }), this);
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                         static_cast<BrowserSignals*>(self)->OnWebProcessTerminated();
                     }), this);
}

void BrowserSignals::Disconnect() {
    if (closeIdle_) g_source_remove(closeIdle_);
    closeIdle_ = 0;
    if (blockedIdle_) g_source_remove(blockedIdle_);
    blockedIdle_ = 0;
    if (!connected_) return;
    connected_ = false;
    if (WebKitWebView* view = control_.view_.View()) {
        g_signal_handlers_disconnect_by_data(view, this);
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view), this);
    }
    if (GtkWidget* plug = control_.view_.Plug()) g_signal_handlers_disconnect_by_data(plug, this);
}

void BrowserSignals::OnPlugDestroyed() {
    control_.view_.ForgetPlug();
    if (!control_.closing_) delete &control_;
}

namespace {

// The shell key a key press stands for; 0 for one the page gets.
std::int64_t ShellKeyOf(const GdkEventKey& e) {
    if (e.keyval == GDK_KEY_F11) return SHELL_KEY_FULL_SCREEN;
    const GdkModifierType mods = static_cast<GdkModifierType>(e.state & gtk_accelerator_get_default_mod_mask());
    if (mods != GDK_CONTROL_MASK && mods != (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) return 0;
    switch (e.keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add: return SHELL_KEY_ZOOM_IN;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract: return SHELL_KEY_ZOOM_OUT;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert: return SHELL_KEY_ZOOM_RESET;
    default: return 0;
    }
}

}  // namespace

bool BrowserSignals::OnKeyPress(const GdkEventKey& e) {
    // F11 and the zoom keys are the program's wherever the keyboard is, as a browser's are; the
    // page never sees them.
    const std::int64_t key = ShellKeyOf(e);
    if (key == 0) return false;
    if (control_.channel_) control_.channel_->HandOverKey(key);
    return true;
}

bool BrowserSignals::OnScroll(const GdkEventScroll& e) {
    if ((e.state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return false;
    if (e.direction == GDK_SCROLL_UP) zoomScroll_ = -1;
    else if (e.direction == GDK_SCROLL_DOWN) zoomScroll_ = 1;
    else if (e.direction == GDK_SCROLL_SMOOTH) zoomScroll_ += e.delta_y;
    if (zoomScroll_ <= -1 || zoomScroll_ >= 1) {
        if (control_.channel_) control_.channel_->HandOverKey(zoomScroll_ < 0 ? SHELL_KEY_ZOOM_IN : SHELL_KEY_ZOOM_OUT);
        zoomScroll_ = 0;
    }
    return true;
}

void BrowserSignals::OnAudioChanged() {
    WebKitWebView* view = control_.View();
    if (view && control_.channel_)
        control_.channel_->AudioState(webkit_web_view_is_playing_audio(view), webkit_web_view_get_is_muted(view));
}

void BrowserSignals::OnLoadChanged(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        // Only the top-level page reports here; frames do not.
        control_.capture_.PageCommitted();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        if (control_.channel_) control_.channel_->Progress(0, 0);
    }
}

void BrowserSignals::OnProgress() {
    const double progress = webkit_web_view_get_estimated_load_progress(control_.View());
    if (control_.channel_) control_.channel_->Progress(static_cast<std::int64_t>(progress * 1000), 1000);
}

void BrowserSignals::OnTitle() {
    const char* title = webkit_web_view_get_title(control_.View());
    control_.windowText_ = title ? title : "";
    if (control_.channel_) control_.channel_->TitleChanged(control_.windowText_);
}

void BrowserSignals::OnMouseTarget(WebKitHitTestResult* hit) {
    std::string text;
    if (webkit_hit_test_result_context_is_link(hit)) {
        const char* uri = webkit_hit_test_result_get_link_uri(hit);
        text = uri ? uri : "";
    }
    if (text == statusText_) return;
    statusText_ = text;
    if (control_.channel_) control_.channel_->StatusTextChanged(text);
}

void BrowserSignals::OnHistoryChanged() {
    WebKitWebView* view = control_.View();
    ControlLogic& logic = control_.logic_;
    HostChannel* channel = control_.channel_.get();
    if (logic.SetBackPossible(webkit_web_view_can_go_back(view)) && channel) channel->BackPossible(logic.BackPossible());
    if (logic.SetForwardPossible(webkit_web_view_can_go_forward(view)) && channel)
        channel->ForwardPossible(logic.ForwardPossible());
}

// Every navigation of the page or of a frame is held while armed capture reads the page, so
// the login is read before the page unloads.
bool BrowserSignals::OnDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // Nothing that cannot be shown is saved behind the user's back.
        if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
            webkit_policy_decision_ignore(decision);
            return true;
        }
        return false;
    }
    return control_.capture_.HoldNavigation(decision);
}

GtkWidget* BrowserSignals::OnCreate(WebKitNavigationAction* action) {
    const PopupGate::Decision d =
        popups_.Ask(webkit_navigation_action_is_user_gesture(action), BrowserControl::Controls().size());
    if (d.tell) SayBlockedSoon();
    if (!d.open) return nullptr;
    // The page's new window becomes a further control of this process and a new tab; the
    // browser's own navigation fills it.
    return GTK_WIDGET(control_.OpenRelated(true)->View());
}

void BrowserSignals::SayBlockedSoon() {
    if (blockedIdle_) return;
    blockedIdle_ = g_idle_add(+[](gpointer self) -> gboolean {
        static_cast<BrowserSignals*>(self)->blockedIdle_ = 0;
        // Only the active tab's control writes to the status bar. A send may let a control close
        // meanwhile: each is looked up again before it is used.
        const std::vector<BrowserControl*> controls = BrowserControl::Controls();
        for (BrowserControl* control : controls)
            if (std::ranges::find(BrowserControl::Controls(), control) != BrowserControl::Controls().end())
                control->signals_.SayStatus(kPopupBlockedText);
        return G_SOURCE_REMOVE;
    }, this);
}

void BrowserSignals::SayStatus(const std::string& text) {
    // statusText_ stays the last link's: the text shows until the pointer comes onto or leaves a link.
    if (control_.channel_) control_.channel_->StatusTextChanged(text);
}

void BrowserSignals::OnPageClosed() {
    // window.close() from a page ends only a window the page opened itself; after the
    // browser's signal has returned.
    if (control_.canClose_ || closeIdle_) return;
    closeIdle_ = g_idle_add(+[](gpointer self) -> gboolean {
        auto* signals = static_cast<BrowserSignals*>(self);
        signals->closeIdle_ = 0;
        signals->control_.Close();
        return G_SOURCE_REMOVE;
    }, this);
}

void BrowserSignals::OnWebProcessTerminated() {
    // The tab stays; a reload starts a fresh web process.
    control_.capture_.WebProcessEnded();
    if (control_.channel_) control_.channel_->Progress(0, 0);
}

}  // namespace xyf
