#pragma once
#include "skin/SkinFiles.h"

#include <array>
#include <string>
#include <vector>

namespace xyf {

struct SkinSize {
    int width = 0, height = 0;
};
using SkinSizes = std::array<SkinSize, kSkinBitmapCount>;

// left/top inclusive, right/bottom exclusive.
struct SkinRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

// Frame sizes derived from the skin's bitmaps; all 0 for an empty skin.
struct FrameMetrics {
    int captionHeight = 0;
    int captionEndSlice = 0;  // width of each end slice of the caption strip
    int borderWidth = 0;
    int captionButtonWidth = 0, captionButtonHeight = 0;
    int gripSize = 0;  // size grip of the status bar
    int dialogButtonHeight = 0;
    int dialogButtonWidth = 0;
};
FrameMetrics MetricsFromSizes(const SkinSizes& sizes);

// Caption buttons, numbered from the right.
enum CaptionButton : int { kCaptionNone = -1, kCaptionClose = 0, kCaptionMaxRestore = 1, kCaptionMinimise = 2, kCaptionMenu = 3 };
const char* CaptionButtonHint(int index);
// Column of btn_window.bmp for a button; the maximise button shows "restore" while maximised.
int CaptionButtonColumn(int index, bool maximised);
// Row of btn_window.bmp: hot, hot and pressed, or plain.
int CaptionButtonRow(int index, int hotButton, int pressedButton);
// How many caption buttons a window shows.
inline int CaptionButtonCount(bool dialogStyle) { return dialogStyle ? 1 : 4; }

// Client rectangle inside a window of W x H (the window's non-client size).
SkinRect ClientRectOf(const FrameMetrics& m, int W, int H, bool fullScreen);
// Outer size of a dialog designed with the given client size.
SkinSize DialogOuterSize(const FrameMetrics& m, int clientWidth, int clientHeight);

// Result of CaptionButtonAt, with the geometry it leaves for the menu button's placement.
struct CaptionHit {
    int index = kCaptionNone;
    int buttonTop = 0;  // window coordinates; a button width added when a button's range is entered (menu placement)
    int rightEdge = 0;  // right edge of the last range tested
};
// Caption button under window point (x, y) of a window W wide; both ends of a range count.
CaptionHit CaptionButtonAt(const FrameMetrics& m, int W, int x, int y, bool dialogStyle);

// Hit-test answers, numbered as the window system numbers them.
enum HitCode : int {
    kHtNowhere = 0, kHtClient = 1, kHtCaption = 2, kHtLeft = 10, kHtRight = 11, kHtTop = 12,
    kHtTopLeft = 13, kHtTopRight = 14, kHtBottom = 15, kHtBottomLeft = 16, kHtBottomRight = 17,
    kHtBorder = 18
};
// What the window system answers by itself for a frameless window with our client rectangle:
// client inside it; on a sizeable window's outer border the resize edges; elsewhere a border
// (dialogs) or nowhere (caption strip).
int DefaultHitTest(const FrameMetrics& m, int W, int H, int x, int y, bool dialogStyle, bool fullScreen);

struct FrameHit {
    int code = kHtNowhere;
    int button = kCaptionNone;  // the new hot button, when setsHot
    bool setsHot = false;       // the hit test ran far enough to set the hot button
    CaptionHit caption;
};
// The skinned frame's hit test at window point (x, y).
FrameHit FrameHitTest(const FrameMetrics& m, int W, int H, int x, int y, bool dialogStyle, bool fullScreen);

// Where the frame is painted.
std::array<SkinRect, 7> FrameTileTargets(const FrameMetrics& m, int W, int H);
std::array<SkinRect, 3> CaptionSliceTargets(const FrameMetrics& m, int W);
// Painted caption button cells, close first, placed leftwards from W - S.
std::vector<SkinRect> CaptionButtonTargets(const FrameMetrics& m, int W, bool dialogStyle);
inline int CaptionTitleLeft(bool dialogStyle) { return dialogStyle ? 6 : 24; }

// Dialog buttons of a kind, rightmost first.
struct DialogButtonSpec {
    std::string caption;
    int result = 0;
    SkinRect bounds;  // client coordinates
};
std::vector<DialogButtonSpec> DialogButtonLayout(int kind, const FrameMetrics& m, int outerWidth, int clientHeight);

// The two separator lines above the dialog buttons: y of the Shadow line (Light is y + 1),
// x from left to right (right not included).
struct SeparatorLine {
    int y = 0, left = 0, right = 0;
};
SeparatorLine SeparatorOf(const FrameMetrics& m, int clientWidth, int clientHeight);

// The window's shape: a W+1 x H+1 rectangle with 9 x 9 elliptic corners, clipped to the window.
// One [left, right) span per row of the window.
struct ShapeRow {
    int left = 0, right = 0;
};
std::vector<ShapeRow> WindowShapeRows(int W, int H);

// Index query of a one-item control (dialog buttons, link labels): both edges count.
inline int SingleItemIndex(int width, int height, int x, int y) {
    return (x >= 0 && x <= width && y >= 0 && y <= height) ? 0 : -1;
}
// Row of button.bmp for a dialog button.
inline int DialogButtonRow(int overIndex, int downIndex) {
    if (overIndex < 0) return 0;
    return overIndex == downIndex ? 2 : 1;
}

}  // namespace xyf
