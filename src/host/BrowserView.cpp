#include "host/BrowserView.h"

#include "host/BrowserProcess.h"
#include "host/SessionFolderLock.h"
#include "platform/ProgramLayout.h"

#include <string>
#include <utility>

namespace xyf {
namespace {

// A web process starts giving back its caches well before a default one would (a third of
// the machine's memory up to 3 GB): a tab is one of many games played side by side.
constexpr guint kWebProcessMemoryLimitMb = 1024;
constexpr double kReleaseCachesAt = 0.25;
constexpr double kReleaseEverythingAt = 0.5;

WebKitMemoryPressureSettings* TabMemoryPressure() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, kWebProcessMemoryLimitMb);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, kReleaseCachesAt);
    webkit_memory_pressure_settings_set_strict_threshold(settings, kReleaseEverythingAt);
    return settings;
}

// Drawing on the CPU: the page's layers are painted and put together without GL, so the web
// process never loads a GL driver unless the page itself asks for WebGL.
void ApplyRendering(WebKitWebView* view) {
    if (CurrentBrowserProcess().rendering != Rendering::kCpu) return;
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

// The hidden blank view of Prewarm(), until a control's view takes its web process.
WebKitWebView* g_warmView = nullptr;

struct WarmWait {
    void (*ready)(gpointer);
    gpointer data;
};

void WarmLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer wait) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(WarmLoadChanged), wait);
    auto* w = static_cast<WarmWait*>(wait);
    w->ready(w->data);
    delete w;
}

// The blank view goes once the page that shares its process has committed its first load.
void DropWarmViewOnCommit(WebKitWebView* view, WebKitLoadEvent event, gpointer warm) {
    if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(DropWarmViewOnCommit), warm);
    g_object_unref(warm);
}

}  // namespace

void BrowserView::Prewarm(void (*ready)(gpointer), gpointer data) {
    if (g_warmView) return;
    g_warmView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedContext(), nullptr));
    g_object_ref_sink(g_warmView);
    ApplyRendering(g_warmView);
    g_signal_connect(g_warmView, "load-changed", G_CALLBACK(WarmLoadChanged), (new WarmWait{ready, data}));
    webkit_web_view_load_uri(g_warmView, "about:blank");
}

namespace {

// The account's own folder while this process holds its lock, else an ephemeral store: a
// second host of the same account runs in an empty session.
WebKitWebsiteDataManager* MakeDataManager() {
    static SessionFolderLock lock;
    const std::string& folder = CurrentBrowserProcess().sessionFolder;
    if (!folder.empty()) lock = SessionFolderLock(folder);
    if (!lock.Held()) return webkit_website_data_manager_new_ephemeral();
    const std::string data = folder + "/data", cache = folder + "/cache";
    auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                                             data.c_str(), "base-cache-directory", cache.c_str(),
                                                             nullptr));
    const std::string cookies = data + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return manager;
}

}  // namespace

WebKitWebContext* BrowserView::SharedContext() {
    static WebKitWebContext* context = [] {
        WebKitWebsiteDataManager* data = MakeDataManager();
        WebKitMemoryPressureSettings* pressure = TabMemoryPressure();
        auto* made = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                     "memory-pressure-settings", pressure, nullptr));
        webkit_memory_pressure_settings_free(pressure);
        g_object_unref(data);
        const std::string& configured = CurrentBrowserProcess().extensionFolder;
        const std::string folder = configured.empty() ? ThisProgram().extensionFolder : configured;
        webkit_web_context_set_web_extensions_directory(made, folder.c_str());
        return made;
    }();
    return context;
}

BrowserView::BrowserView(WebKitWebView* related, const DownloadOptions& download, const UserInterfaceOptions& ui) {
    if (related) {
        view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(related));
    } else if (WebKitWebView* warm = std::exchange(g_warmView, nullptr)) {
        view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(warm));
        g_signal_connect(view_, "load-changed", G_CALLBACK(DropWarmViewOnCommit), warm);
    } else {
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedContext(), nullptr));
    }
    ApplyRendering(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    // Back and forward reload the page instead of keeping the left page alive in memory.
    webkit_settings_set_enable_page_cache(settings, FALSE);

    plug_ = gtk_plug_new(0);
    scrolled_ = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled_), GTK_WIDGET(view_));
    gtk_container_add(GTK_CONTAINER(plug_), scrolled_);
    gtk_widget_show_all(scrolled_);
    // The page is the plug's focus widget from the start: once the shell's socket takes the
    // focus, keys reach the field the page has focused (a check field after auto-fill).
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    ApplyDownloadOptions(download);
    ApplyUserInterfaceOptions(ui);
    // Unembedded and unmapped until the shell's socket takes it: no stray toplevel window.
    gtk_widget_realize(plug_);
}

BrowserView::~BrowserView() { DestroyPlug(); }

void BrowserView::DestroyPlug() {
    if (!plug_) return;
    // A plug that a socket of this same process embeds is that socket's child: it leaves the
    // socket before it goes, or the socket's window keeps a stale focus chain into the page.
    GtkWidget* plug = plug_;
    plug_ = nullptr;
    g_object_ref(plug);
    if (GtkWidget* socket = gtk_widget_get_parent(plug)) gtk_container_remove(GTK_CONTAINER(socket), plug);
    gtk_widget_destroy(plug);
    g_object_unref(plug);
}

std::uint32_t BrowserView::PlugId() const {
    return static_cast<std::uint32_t>(gtk_plug_get_id(GTK_PLUG(plug_)));
}

void BrowserView::ApplyDownloadOptions(const DownloadOptions& options) {
    if (!view_) return;
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_auto_load_images(settings, options.Has(DownloadOption::DLCTL_DLIMAGES));
    webkit_settings_set_enable_javascript(settings, !options.Has(DownloadOption::DLCTL_NO_SCRIPTS));
    webkit_settings_set_enable_media(settings, options.Has(DownloadOption::DLCTL_VIDEOS) ||
                                                   options.Has(DownloadOption::DLCTL_BGSOUNDS));
}

void BrowserView::ApplyUserInterfaceOptions(const UserInterfaceOptions& options) {
    if (!scrolled_) return;
    const GtkPolicyType policy = options.Has(UserInterfaceOption::SCROLL_NO) ? GTK_POLICY_EXTERNAL : GTK_POLICY_AUTOMATIC;
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled_), policy, policy);
}

}  // namespace xyf
