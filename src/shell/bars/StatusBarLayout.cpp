/*
 * Works out, from sizes alone, where the status bar's pictures and text go, which part of the bar
 * is its own, and whether a requested window size is accepted. Nothing is drawn or remembered
 * here.
 */
#include "shell/bars/StatusBarLayout.h"

#include <algorithm>

namespace xyf {

StatusBarPaint CalcStatusBar(PixelSize client, PixelSize statusBitmap, PixelSize progressBitmap, int progress) {
    StatusBarPaint p;
    const int half = statusBitmap.width / 2;
    p.background = {{0, 0, half, statusBitmap.height}, {0, 0, client.width, client.height}};
    // The same end in every window state: in the normal state the bar's right end lies under
    // the window corner anyway, and the text does not jump when the window is maximised.
    const int r = client.width - statusBitmap.width;
    int textRight = r;
    const int value = std::clamp(progress, 0, kProgressTrackLength);
    if (value > 0) {
        // The bitmap holds four cells side by side: left cap, middle, right cap, fill.
        const int q = progressBitmap.width / 4;
        const int h = progressBitmap.height;
        const int top = (client.height - h) / 2 + 2;
        // With a 1000 pixel bar and a 100 pixel status bitmap, r is 900, the track starts at 700
        // and the text ends at 694, six pixels before it.
        const int start = r - kProgressTrackLength;
        ProgressTrackPaint t;
        t.leftCap = {RectAt(0, 0, q, h), RectAt(start, top, q, h)};
        t.middle = {RectAt(q, 0, q, h), {start + q, top, r, top + h}};
        t.rightCap = {RectAt(2 * q, 0, q, h), RectAt(r, top, q, h)};
        t.fill = {RectAt(3 * q, 0, q, h), RectAt(start + q, top, value, h)};
        p.track = t;
        textRight = r - 206;
    }
    p.text = {3, 2, textRight, client.height};
    return p;
}

PixelRect StatusBarRegion(PixelSize statusBar, PixelSize statusBitmap) {
    // Ends where WindowCorner's destination begins: both leave half the bitmap's width at the
    // right.
    return {0, 0, statusBar.width - statusBitmap.width / 2, statusBar.height};
}

BitmapCopy WindowCorner(PixelRect statusBarBounds, PixelSize statusBitmap, WindowShowState state) {
    const int half = statusBitmap.width / 2;
    const int sourceLeft = state == WindowShowState::kNormal ? half : 0;
    return {RectAt(sourceLeft, 0, half, statusBitmap.height),
            {statusBarBounds.right - half, statusBarBounds.top, statusBarBounds.right, statusBarBounds.bottom}};
}

ResizeDecision CanResize(int width, int height, int screenHeight, int workAreaHeight) {
    ResizeDecision d{false, width, height};
    if (height < kMinWindowHeight || width < kMinWindowWidth) return d;
    d.accept = true;
    // For a screen of 1080 and a work area of 1040, a height of 1090 becomes 1050.
    if (height > screenHeight) d.height = height - (screenHeight - workAreaHeight);
    return d;
}

}  // namespace xyf
