/*
 * Computes the layout of the download window and its bar as plain rectangles, without drawing.
 */
#include "update/DownloadBar.h"

namespace xyf {

std::vector<BarSlice> DownloadBarSlices(int bitmapWidth, int bitmapHeight, int clientWidth, int progress) {
    const int q = bitmapWidth / 4, h = bitmapHeight, top = 16;
    if (q <= 0 || h <= 0) return {};
    const auto slice = [&](int index, int left, int right) {
        return BarSlice{{index * q, 0, index * q + q, h}, {left, top, right, top + h}};
    };
    // With a 40-pixel bitmap and client width 271, q is 10: left cap 16 to 26, middle 26 to 245,
    // right cap 245 to 255.
    std::vector<BarSlice> slices{slice(0, 16, 16 + q), slice(1, 16 + q, clientWidth - q - 16),
                                 slice(2, clientWidth - q - 16, clientWidth - 16)};
    // Comes last, so drawing in list order puts the fill on top.
    if (progress > 0) slices.push_back(slice(3, 18, 18 + progress));
    return slices;
}

WindowSpot DownloadWindowSpot(int mainClientWidth, int statusBarTop, int windowWidth, int windowHeight) {
    return {mainClientWidth - windowWidth - 5, statusBarTop - windowHeight - 5};
}

}  // namespace xyf
