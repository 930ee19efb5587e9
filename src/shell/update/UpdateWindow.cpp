/*
 * Shows the download as a bar: SetProgress turns the byte counts into a pixel width, and
 * PaintClient draws the bar's slices from that width. Close asks onCloseQuery first, and hides the
 * window and calls onClosed only when the query agrees or is not set.
 */
#include "shell/update/UpdateWindow.h"

#include "update/DownloadBar.h"
#include "update/UpdateFlow.h"

namespace xyf {

UpdateWindow::UpdateWindow() : SkinnedWindow(true, kDownloadWindowClientWidth, kDownloadWindowClientHeight) {
    set_title(kDownloadingText);
    set_skip_taskbar_hint(true);
    set_resizable(false);
}

void UpdateWindow::SetProgress(std::uint64_t total, std::uint64_t read) {
    progress_ = ProgressWidth(total, read, ClientWidth() - 36);
    queue_draw();
    // Painted at once, as the transfer goes on.
    if (Glib::RefPtr<Gdk::Window> w = get_window()) w->process_updates(true);
}

void UpdateWindow::Close() {
    // If the query runs a main loop of its own, a second close arriving meanwhile is dropped here.
    if (asking_) return;
    asking_ = true;
    const bool closes = !onCloseQuery || onCloseQuery();
    asking_ = false;
    if (!closes) return;
    hide();
    if (onClosed) onClosed();
}

void UpdateWindow::PaintClient(const Cairo::RefPtr<Cairo::Context>& cr) {
    const SkinBitmap& bar = TheSkin()[kProgressbar];
    for (const BarSlice& s : DownloadBarSlices(bar.Width(), bar.Height(), ClientWidth(), progress_))
        DrawSlice(cr, bar, {s.source.left, s.source.top, s.source.right, s.source.bottom},
                  {s.target.left, s.target.top, s.target.right, s.target.bottom}, false);
}

}  // namespace xyf
