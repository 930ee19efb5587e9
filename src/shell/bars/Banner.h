#pragma once
#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include "host/PopupGate.h"

#include <functional>
#include <string>
#include <vector>

namespace xyf {

// The ad banner ADTop: a web view of 477 x 38 without scroll bars, images and media allowed, on
// the web context of the shell's own tabs (one network process and one cookie store for both).
// Pages the user opens from it (a clicked link, a new window) go to `onOpenLink`, one for each
// real click or key press into it; what its scripts click or open by themselves goes nowhere.
// The banner itself stays on its page, and comes back when its web process ends.
class Banner {
public:
    static constexpr int kWidth = 477;
    static constexpr int kHeight = 38;

    // With `neighbour`, the banner shares that view's web process (and its context).
    Banner(WebKitWebContext* context, WebKitWebView* neighbour);
    ~Banner();
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    Gtk::Widget& Widget() { return *widget_; }
    WebKitWebView* View() const { return view_; }
    void Navigate(const std::string& address);

    // Called from the main loop, never inside a browser signal.
    std::function<void(const std::string& address)> onOpenLink;

private:
    bool OnDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void OpenLater(const std::string& address);
    void OpenPending();
    void OnWebProcessTerminated(WebKitWebProcessTerminationReason reason);

    WebKitWebView* view_ = nullptr;
    Gtk::Widget* widget_ = nullptr;
    std::string address_;
    std::vector<std::string> pending_;
    PopupGate popups_;
    guint idle_ = 0;
    gint64 lastRestart_ = 0;
};

}  // namespace xyf
