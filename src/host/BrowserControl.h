#pragma once
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/BrowserOptions.h"
#include "host/BrowserProcess.h"
#include "host/BrowserSignals.h"
#include "host/BrowserView.h"
#include "host/CaptureFillCycle.h"
#include "host/ControlLogic.h"
#include "host/HostChannel.h"

namespace xyf {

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
    // Every control of this process (each a tab), oldest first.
    static const std::vector<BrowserControl*>& Controls();

    // The X11 id of the plug: the control's window handle on the bus.
    std::uint32_t PlugId() const;
    GtkWidget* Plug() const { return view_.Plug(); }
    WebKitWebView* View() const { return view_.View(); }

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
    void SetMuted(bool muted);
    void SetZoom(int percent);
    // The visible page as PNG at `path`; waits for the picture while the main loop keeps
    // running. Answers as WM_HOST_SNAPSHOT does.
    std::int64_t Snapshot(const std::string& path);
    void StartRefreshTimer(unsigned periodMs);
    void StopRefreshTimer();
    // For tests of a crashed page: ends the page's web process.
    void TerminateWebProcess();

    ~BrowserControl();
    BrowserControl(const BrowserControl&) = delete;
    BrowserControl& operator=(const BrowserControl&) = delete;

private:
    friend class BrowserSignals;

    BrowserControl(bool canClose, WebKitWebView* related);
    // A further control on the page of this one (a page's new window, a duplicate in the shell).
    BrowserControl* OpenRelated(bool inHostList);
    void Start(const std::string& param);
    void ApplySessionSetup(const SessionSetup& setup);
    void NavigateWhenShown(const std::string& address);
    void StartFirstNavigation();
    void CancelFirstNavigation();

    bool canClose_;
    DownloadOptions downloadOptions_ = DefaultDownloadOptions();
    UserInterfaceOptions uiOptions_ = DefaultUserInterfaceOptions();
    BrowserView view_;  // after the options: it is made with them
    std::unique_ptr<HostChannel> channel_;
    ControlLogic logic_;
    CaptureFillCycle capture_;
    BrowserSignals signals_;
    std::string windowText_;
    guint refreshTimer_ = 0;
    guint firstNavigationTimer_ = 0;
    gulong mapHandler_ = 0;
    std::string firstAddress_;  // the first navigation, while it waits for the plug to be shown
    bool closing_ = false;
};

}  // namespace xyf
