#pragma once

// Plain geometry shared by the main window's bars: the widgets paint what these describe.
namespace xyf {

struct PixelSize {
    int width = 0;
    int height = 0;

    bool operator==(const PixelSize&) const = default;
};

// Left/top inclusive, right/bottom exclusive, as in window client coordinates.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    PixelRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }

    bool operator==(const PixelRect&) const = default;
};

inline PixelRect RectAt(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

// One copy of a bitmap part: from `source` in the bitmap to `dest` on the bar, stretched when
// the two differ in size.
struct BitmapCopy {
    PixelRect source;
    PixelRect dest;

    bool operator==(const BitmapCopy&) const = default;
};

}  // namespace xyf
