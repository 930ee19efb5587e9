#include "host/PageSnapshot.h"

#include "host/PictureFile.h"
#include "protocol/Messages.h"

#include <cairo.h>

namespace xyf {

namespace {

// The shell gives up on its send well after this; a page that gives no picture by then gives none.
constexpr guint kPictureWaitMs = 8000;

struct PictureWait {
    cairo_surface_t* surface = nullptr;
    bool finished = false;
};

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::int64_t SaveSnapshot(WebKitWebView* view, const std::string& path) {
    // The tab may close while the picture is on its way: the view stays until the wait is over.
    g_object_ref(view);
    GCancellable* cancellable = g_cancellable_new();
    PictureWait wait;
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* w = static_cast<PictureWait*>(data);
            w->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            w->finished = true;
        },
        &wait);
    const guint timeout = g_timeout_add(kPictureWaitMs, +[](gpointer c) -> gboolean {
        g_cancellable_cancel(static_cast<GCancellable*>(c));
        return G_SOURCE_REMOVE;
    }, cancellable);
    // A cancelled request still finishes through its callback.
    while (!wait.finished) g_main_context_iteration(nullptr, TRUE);
    if (!g_cancellable_is_cancelled(cancellable)) g_source_remove(timeout);
    g_object_unref(cancellable);
    g_object_unref(view);
    if (!wait.surface) return SNAPSHOT_NO_PICTURE;

    std::string png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(wait.surface, &AppendPng, &png);
    cairo_surface_destroy(wait.surface);
    if (status != CAIRO_STATUS_SUCCESS || png.empty()) return SNAPSHOT_NO_PICTURE;
    const int err = WritePictureFile(path, png);
    return err == 0 ? SNAPSHOT_SAVED : -static_cast<std::int64_t>(err);
}

}  // namespace xyf
