#pragma once
#include "shell/bars/BarGeometry.h"

#include <optional>

// The status bar's text area and progress track, the window corner at its right end, and the
// main window's minimum size.
namespace xyf {

inline constexpr int kProgressTrackLength = 200;  // progress runs 0..200
inline constexpr int kMinWindowWidth = 790;
inline constexpr int kMinWindowHeight = 550;

enum class WindowShowState { kNormal, kMaximized, kMinimized };

struct ProgressTrackPaint {
    BitmapCopy leftCap;
    BitmapCopy middle;
    BitmapCopy rightCap;
    BitmapCopy fill;
};

struct StatusBarPaint {
    BitmapCopy background;                    // left half of bg_statusbar.bmp over the bar
    PixelRect text;                           // status text, one line, vertically centred
    std::optional<ProgressTrackPaint> track;  // only while loading (progress > 0)
};

// `client` is the status bar's client size; `progress` the active tab's value (outside 0..200
// is clamped, 0 hides the track).
StatusBarPaint CalcStatusBar(PixelSize client, PixelSize statusBitmap, PixelSize progressBitmap, int progress);

// The part of the status bar that stays its own; the rest is the main window's corner.
PixelRect StatusBarRegion(PixelSize statusBar, PixelSize statusBitmap);

// The corner the main window paints over the status bar's right end (`statusBarBounds` in the
// main window's client coordinates): the size grip in the normal state, plain bar otherwise.
BitmapCopy WindowCorner(PixelRect statusBarBounds, PixelSize statusBitmap, WindowShowState state);

struct ResizeDecision {
    bool accept = false;
    int width = 0;
    int height = 0;
};

// A requested size is refused below 790 x 550; a height taller than the screen loses the
// space that panels take from the work area.
ResizeDecision CanResize(int width, int height, int screenHeight, int workAreaHeight);

}  // namespace xyf
