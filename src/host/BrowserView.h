#pragma once
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <cstdint>

#include "host/BrowserOptions.h"

namespace xyf {

// The widgets of one browser control: a web view in a scrolled window inside an unembedded
// GtkPlug, which the shell embeds in the tab's GtkSocket.
class BrowserView {
public:
    // related: a page's view whose new window this is (same web process and session); nullptr:
    // a view in the process's shared web context. The options are applied before the plug is
    // realized.
    BrowserView(WebKitWebView* related, const DownloadOptions& download, const UserInterfaceOptions& ui);
    // Takes the plug down unless it went already.
    ~BrowserView();
    BrowserView(const BrowserView&) = delete;
    BrowserView& operator=(const BrowserView&) = delete;

    // The web context shared by the process's views, over one ephemeral data manager: the
    // process's controls share cookies, other processes never see them.
    static WebKitWebContext* SharedContext();
    // Starts the shared context's web process on a hidden blank view, so that the next
    // control's page loads without waiting for a process to start; `ready` runs once it is up.
    // That control's view shares the warm process; the blank view goes once the page commits,
    // and its history never becomes the control's.
    static void Prewarm(void (*ready)(gpointer), gpointer data);

    GtkWidget* Plug() const { return plug_; }
    WebKitWebView* View() const { return view_; }
    // The X11 id of the plug.
    std::uint32_t PlugId() const;

    // What WebKit can express of the sets: images, scripts, media; no scroll bars.
    void ApplyDownloadOptions(const DownloadOptions& options);
    void ApplyUserInterfaceOptions(const UserInterfaceOptions& options);

    // The plug is being destroyed from outside; nothing is left to take down.
    void ForgetPlug() { plug_ = nullptr; }
    // Takes the plug, and with it the page, down now.
    void DestroyPlug();

private:
    GtkWidget* plug_ = nullptr;
    GtkWidget* scrolled_ = nullptr;
    WebKitWebView* view_ = nullptr;
};

}  // namespace xyf
