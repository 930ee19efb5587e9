// The res scheme on a real web context under a private X server: the banner page is served to
// an address of the scheme itself, and a page of another origin can neither embed nor open it.
#include "platform/ProgramPaths.h"
#include "resources/ResourceScheme.h"
#include "resources/Resources.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace xyf {
namespace {

using test::VirtualDisplay;

using namespace std::chrono_literals;

// Runs the main loop until `done` holds or the time is up; whether it held.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return true;
}

class ResourceSchemeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display_ = new VirtualDisplay;
        if (display_->Name().empty()) return;
        setenv("DISPLAY", display_->Name().c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
        ready_ = gtk_init_check(nullptr, nullptr);
    }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }

    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no X server";
    }
    void TearDown() override {
        if (window_) gtk_widget_destroy(window_);
        if (context_) g_object_unref(context_);
    }

    // A view on a fresh context whose res pages take their advertisement script from `homeSite`.
    WebKitWebView* NewView(const std::string& homeSite) {
        WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
        context_ = webkit_web_context_new_with_website_data_manager(data);
        g_object_unref(data);
        RegisterResourceScheme(context_, homeSite);
        RegisterResourceScheme(context_, "http://second.example/");  // no effect
        auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, nullptr));
        window_ = gtk_offscreen_window_new();
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view));
        gtk_widget_show_all(window_);
        g_signal_connect(view, "load-failed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) {
                             // The page a new load replaces fails as cancelled; only real failures count.
                             if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
                                 return FALSE;
                             static_cast<ResourceSchemeTest*>(self)->failure_ = error->message;
                             return FALSE;
                         }),
                         this);
        return view;
    }

    static std::string Title(WebKitWebView* view) {
        const char* t = webkit_web_view_get_title(view);
        return t ? t : "";
    }

    std::string WaitForTitle(WebKitWebView* view) {
        RunUntil([&] { return !Title(view).empty(); }, 15s);
        return Title(view);
    }

    static inline VirtualDisplay* display_ = nullptr;
    static inline bool ready_ = false;
    WebKitWebContext* context_ = nullptr;
    GtkWidget* window_ = nullptr;
    std::string failure_;
};

std::string BannerAddress() { return ResourceAddress(ExecutablePath(), kAdTopResource); }

TEST_F(ResourceSchemeTest, BannerPageLoadsWithItsScript) {
    // The "home site" is a script that reports the page's background and the script's address.
    WebKitWebView* view = NewView(
        "data:text/javascript,document.title=getComputedStyle(document.body).backgroundColor"
        "+'|'+document.scripts[0].src.slice(-9);//");
    webkit_web_view_load_uri(view, BannerAddress().c_str());
    EXPECT_EQ(WaitForTitle(view), "rgb(195, 195, 195)|475x36.js") << failure_;
}

// A script on one res page (the banner's advertisement) cannot read another res page.
TEST_F(ResourceSchemeTest, ResPagesCannotReadEachOther) {
    WebKitWebView* view = NewView(
        "data:text/javascript,if(window===top){var f=document.createElement('iframe');f.src=location.href;"
        "f.onload=function(){try{document.title='read:'+f.contentDocument.scripts.length}"
        "catch(e){document.title='isolated'}};document.body.appendChild(f);"
        "setTimeout(function(){if(!document.title)document.title='no load'},3000)}//");
    webkit_web_view_load_uri(view, BannerAddress().c_str());
    // Kept out either way: the frame does not load, or it loads as a foreign origin.
    const std::string title = WaitForTitle(view);
    EXPECT_TRUE(title == "no load" || title == "isolated") << title << failure_;
}

TEST_F(ResourceSchemeTest, UnknownNamesAndOtherProgramsFail) {
    WebKitWebView* view = NewView("http://127.0.0.1:9/");
    for (const std::string& address :
         {ResourceAddress(ExecutablePath(), "nothing"), ResourceAddress("/usr/bin/true", kAdTopResource)}) {
        failure_.clear();
        webkit_web_view_load_uri(view, address.c_str());
        EXPECT_TRUE(RunUntil([&] { return !failure_.empty(); }, 15s)) << address;
        EXPECT_NE(failure_.find("resource"), std::string::npos) << failure_;
    }
}

// A page that tries to use the banner page: its title says whether the banner page ran.
std::string ProbePage(const std::string& how) {
    const std::string res = BannerAddress();
    std::string page =
        "<html><body><script>"
        "window.onmessage = function(e) { document.title = 'ran:' + e.data; };"
        "setTimeout(function() { if (!document.title) document.title = 'kept out'; }, 3000);"
        "</script>";
    if (how == "frame") page += "<iframe src=\"" + res + "\"></iframe>";
    if (how == "navigate") page += "<script>location.href = '" + res + "';</script>";
    return page + "</body></html>";
}

TEST_F(ResourceSchemeTest, PagesOfOtherSchemesCannotReachIt) {
    struct Case {
        const char* how;
        const char* base;
        const char* title;
    };
    // The file page is the control: a local page may embed it, and then the banner page runs.
    const std::vector<Case> cases = {
        {"frame", "http://127.0.0.1:9/page.html", "kept out"},
        {"frame", "https://site.example/page.html", "kept out"},
        {"navigate", "http://127.0.0.1:9/page.html", "kept out"},
        {"frame", "file:///tmp/page.html", "ran:banner"},
    };
    for (const Case& c : cases) {
        if (window_) gtk_widget_destroy(window_);
        if (context_) g_object_unref(context_);
        WebKitWebView* view = NewView("data:text/javascript,parent.postMessage('banner','*');//");
        webkit_web_view_load_html(view, ProbePage(c.how).c_str(), c.base);
        EXPECT_EQ(WaitForTitle(view), c.title) << c.how << " from " << c.base;
        const char* uri = webkit_web_view_get_uri(view);
        EXPECT_EQ(std::string(uri ? uri : ""), c.base) << c.how;
    }
}

}  // namespace
}  // namespace xyf
