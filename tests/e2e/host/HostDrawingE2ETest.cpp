// A game page reaches the screen whichever way the tab draws: the page itself and a WebGL
// canvas on it, through the GPU path and through the CPU path without GL compositing, in a
// socket of another process as the shell's.
#include <gtest/gtest.h>
#include <gtk/gtkx.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "SocketHolder.h"
#include "VirtualDisplay.h"
#include "host/BrowserControl.h"
#include "host/BrowserProcess.h"
#include "platform/GtkSetup.h"

namespace xyf {
namespace {

// Blue page, left half a WebGL canvas that clears itself red on every frame.
constexpr const char* kPage =
    "<!DOCTYPE html><html><body style='margin:0;background:#0000ff'>"
    "<canvas id=c width=200 height=300 style='display:block'></canvas><script>"
    "var gl = document.getElementById('c').getContext('webgl');"
    "function frame() { gl.clearColor(1, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT); requestAnimationFrame(frame); }"
    "frame();</script></body></html>";

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(20000);
    }
    return true;
}

// The colour the X server shows at a point of the screen, as 0xRRGGBB. No window manager: the
// holder's window lies at the screen's corner.
std::uint32_t ScreenColour(int x, int y) {
    GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
    if (!pixel) return 0xffffffff;
    const guchar* p = gdk_pixbuf_get_pixels(pixel);
    const std::uint32_t colour = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    g_object_unref(pixel);
    return colour;
}

class HostDrawing : public ::testing::TestWithParam<Rendering> {
protected:
    static void SetUpTestSuite() {
        display_ = new test::VirtualDisplay;
        g_setenv("DISPLAY", display_->Name().c_str(), TRUE);
        ForceX11Backend();
        ready_ = gtk_init_check(nullptr, nullptr);
        holder_ = new test::SocketHolder(XYF_SOCKET_HOLDER);
        ready_ = ready_ && holder_->Running();
    }
    static void TearDownTestSuite() {
        delete holder_;  // before the display it embeds on
        holder_ = nullptr;
        delete display_;
        display_ = nullptr;
    }

    static inline test::VirtualDisplay* display_ = nullptr;
    static inline bool ready_ = false;
    static inline test::SocketHolder* holder_ = nullptr;
};

TEST_P(HostDrawing, ThePageAndItsWebGLCanvasReachTheScreen) {
    ASSERT_TRUE(ready_) << "no display";
    BrowserProcess process;
    process.rendering = GetParam();
    SetBrowserProcess(process);
    BrowserControl* control = BrowserControl::Create("", false, /*inHostList=*/false);
    ASSERT_TRUE(holder_->Embed(control->PlugId()));
    webkit_web_view_load_html(control->View(), kPage, "http://127.0.0.1/");

    std::uint32_t canvas = 0, page = 0;
    const bool painted = WaitFor([&] {
        canvas = ScreenColour(100, 150);
        page = ScreenColour(300, 150);
        return canvas == 0xff0000 && page == 0x0000ff;
    }, std::chrono::seconds(60));
    EXPECT_TRUE(painted) << std::hex << "canvas 0x" << canvas << ", page 0x" << page;

    control->Close();
    // The holder's window goes with the plug: the next case starts on a bare screen.
    WaitFor([] { return ScreenColour(100, 150) != 0xff0000; }, std::chrono::seconds(30));
    SetBrowserProcess({});
}

INSTANTIATE_TEST_SUITE_P(BothWays, HostDrawing, ::testing::Values(Rendering::kCpu, Rendering::kGpu),
                         [](const auto& info) { return std::string(RenderingName(info.param)); });

}  // namespace
}  // namespace xyf
