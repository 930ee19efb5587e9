#pragma once
#include <vector>

namespace xyf {

// The download window: its client size, its place and its progress bar.
inline constexpr int kDownloadWindowClientWidth = 271;
inline constexpr int kDownloadWindowClientHeight = 40;

struct BarRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const BarRect&) const = default;
};

// One slice of progressbar.bmp stretched over a target.
struct BarSlice {
    BarRect source, target;
    bool operator==(const BarSlice&) const = default;
};

// The bitmap holds four slices of a quarter of its width (left cap, middle, right cap, fill).
// At top 16: the caps and the middle over [16, width − 16); when progress > 0, the fill over
// [18, 18 + progress).
std::vector<BarSlice> DownloadBarSlices(int bitmapWidth, int bitmapHeight, int clientWidth, int progress);

// Where the window goes in the main window: 5 pixels from the client area's right edge and 5
// above the status bar.
struct WindowSpot {
    int left = 0, top = 0;
    bool operator==(const WindowSpot&) const = default;
};
WindowSpot DownloadWindowSpot(int mainClientWidth, int statusBarTop, int windowWidth, int windowHeight);

}  // namespace xyf
