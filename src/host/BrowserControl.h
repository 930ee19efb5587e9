#pragma once
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/BrowserOptions.h"
#include "host/ControlLogic.h"
#include "host/HostChannel.h"

namespace xyf {

class BrowserControl;

// How this process's browser controls reach the world; set once before the first control.
struct BrowserProcess {
    // The process's arguments: a tab host has program, container, location[, user].
    std::vector<std::string> args;
    // Makes the shell channel of a new control (the first one and those of new windows).
    std::function<std::unique_ptr<HostChannel>(BrowserControl&)> channelFor;
    // Ends the process's main loop; called when a control that may close the process closes.
    std::function<void()> quit;
    // Folder of the web-process extension; empty: "webext" beside the executable.
    std::string extensionFolder;
};

void SetBrowserProcess(BrowserProcess process);

// The web context of this process's browser controls; other web views of the process (the ad
// banner) share it rather than starting a second network process and cookie store.
WebKitWebContext* BrowserContext();

// The browser control of one tab: a web view in a scrolled window inside an unembedded GtkPlug,
// which the shell embeds in the tab's GtkSocket. All controls of a process share one
// ephemeral session, so each tab-host process has cookies of its own.
class BrowserControl {
public:
    // Creates the control, registers it with the shell and starts the first navigation.
    // param: the launch text (location, or location LF user name). The control lives until
    // Close() or until its plug is destroyed. The shell's own tabs stay out of the host list.
    static BrowserControl* Create(const std::string& param, bool canClose, bool inHostList = true);

    // Controls that the process entry and the new-window handler made, oldest first.
    static const std::vector<BrowserControl*>& HostList();

    // The X11 id of the plug: the control's window handle on the bus.
    std::uint32_t PlugId() const;
    GtkWidget* Plug() const { return plug_; }
    WebKitWebView* View() const { return view_; }

    const std::string& WindowText() const { return windowText_; }
    void SetWindowText(const std::string& text) { windowText_ = text; }
    bool CanClose() const { return canClose_; }
    // The control's command state; its channel runs the shell's commands against it.
    ControlLogic& Logic() { return logic_; }
    const ControlLogic& Logic() const { return logic_; }

    // Kept as sets with their flag values; what WebKit can express is applied to the view
    // (images, scripts, media; no scroll bars), the rest is stored only.
    const DownloadOptions& GetDownloadOptions() const { return downloadOptions_; }
    const UserInterfaceOptions& GetUserInterfaceOptions() const { return uiOptions_; }
    void SetDownloadOptions(const DownloadOptions& options);
    void SetUserInterfaceOptions(const UserInterfaceOptions& options);

    // WM_HOST_COMMAND: code in lParam, argument in wParam; answers the command's result.
    // Capture waits for the page's answer while the main loop keeps running.
    std::int64_t HostCommand(std::uint64_t wParam, std::int64_t code);
    // The single operations behind the shell's commands, for a channel that receives them.
    CommandActions Actions();
    // WM_HOST_DUPLICATE.
    void Duplicate();
    // WM_CLOSE: the first control of a tab host ends the process; any control loses its window.
    void Close();

    // Single operations.
    void GoBack();
    void GoForward();
    void StopLoading();
    void Reload();
    void Navigate(const std::string& address);
    bool CaptureNow();
    void StartRefreshTimer(unsigned periodMs);
    void StopRefreshTimer();
    // For tests of a crashed page: ends the page's web process.
    void TerminateWebProcess();

    ~BrowserControl();
    BrowserControl(const BrowserControl&) = delete;
    BrowserControl& operator=(const BrowserControl&) = delete;

private:
    struct PendingCapture;

    BrowserControl(bool canClose, WebKitWebView* related);
    void Start(const std::string& param);
    void NavigateWhenShown(const std::string& address);
    void StartFirstNavigation();
    void Connect();

    void OnLoadChanged(WebKitLoadEvent event);
    void OnProgress();
    void OnTitle();
    void OnMouseTarget(WebKitHitTestResult* hit);
    void OnHistoryChanged();
    bool OnDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    GtkWidget* OnCreate(WebKitNavigationAction* action);
    void OnPageClosed();
    void OnWebProcessTerminated();

    void StartAutoFillTimer();
    void AutoFillTick();
    // Asks the page for a filled-in login form; done(sent) once the record went to the shell.
    void Capture(std::function<void(bool sent)> done);
    void SendCaptureRequest(PendingCapture* pending);

    static void OnCaptureReply(GObject* view, GAsyncResult* result, gpointer data);
    static void OnFillReply(GObject* view, GAsyncResult* result, gpointer data);

    bool canClose_;
    GtkWidget* plug_ = nullptr;
    GtkWidget* scrolled_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    std::unique_ptr<HostChannel> channel_;
    ControlLogic logic_;
    DownloadOptions downloadOptions_ = DefaultDownloadOptions();
    UserInterfaceOptions uiOptions_ = DefaultUserInterfaceOptions();
    std::string windowText_;
    std::string statusText_;
    guint autoFillTimer_ = 0;
    guint refreshTimer_ = 0;
    guint closeIdle_ = 0;
    guint firstNavigationTimer_ = 0;
    gulong mapHandler_ = 0;
    std::string firstAddress_;  // the first navigation, while it waits for the plug to be shown
    bool closing_ = false;
    bool hasDocument_ = false;  // a page has been committed in the current web process
};

}  // namespace xyf
