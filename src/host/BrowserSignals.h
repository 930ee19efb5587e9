#pragma once
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <string>

#include "host/PopupGate.h"

namespace xyf {

class BrowserControl;

// The signals of a control's plug, web view and history, turned into what the control does
// and what it tells its shell.
class BrowserSignals {
public:
    explicit BrowserSignals(BrowserControl& control);
    ~BrowserSignals();
    BrowserSignals(const BrowserSignals&) = delete;
    BrowserSignals& operator=(const BrowserSignals&) = delete;

    void Connect();
    // No handler of this object runs after this.
    void Disconnect();

private:
    void OnPlugDestroyed();
    bool OnKeyPress(const GdkEventKey& e);
    bool OnScroll(const GdkEventScroll& e);
    void OnAudioChanged();
    void OnLoadChanged(WebKitLoadEvent event);
    void OnProgress();
    void OnTitle();
    void OnMouseTarget(WebKitHitTestResult* hit);
    void OnHistoryChanged();
    bool OnDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    GtkWidget* OnCreate(WebKitNavigationAction* action);
    // Says kPopupBlockedText after the browser's signal has returned, through the process's
    // active tab: the page's own tab may have just lost that place to the window it did open.
    void SayBlockedSoon();
    void SayStatus(const std::string& text);
    void OnPageClosed();
    void OnWebProcessTerminated();

    BrowserControl& control_;
    std::string statusText_;
    PopupGate popups_;
    guint closeIdle_ = 0;
    guint blockedIdle_ = 0;
    bool connected_ = false;
    // Ctrl with a touchpad's smooth scrolling: its small steps add up to one zoom step.
    double zoomScroll_ = 0;
};

}  // namespace xyf
