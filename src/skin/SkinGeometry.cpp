/*
 * Turns the sizes of the skin's bitmaps into frame measurements, and those into paint rectangles,
 * hit-test answers and dialog layouts. MetricsFromSizes comes first, because the layout and
 * hit-test functions take its FrameMetrics; FrameHitTest then builds on DefaultHitTest and
 * CaptionButtonAt. No state is kept between calls, so each result follows from the arguments
 * alone.
 */
#include "skin/SkinGeometry.h"

#include <cmath>

namespace xyf {

FrameMetrics MetricsFromSizes(const SkinSizes& s) {
    FrameMetrics m;
    m.captionHeight = s[kBgTitlebar].height;
    m.captionEndSlice = s[kBgTitlebar].width / 3;
    m.borderWidth = s[kFrame].height;
    // The bitmap is a grid of 5 columns by 3 rows. Integer division drops a remainder: a width of
    // 64 gives cells of 12, and the last 4 pixels belong to no cell.
    m.captionButtonWidth = s[kBtnWindow].width / 5;
    m.captionButtonHeight = s[kBtnWindow].height / 3;
    m.gripSize = s[kBgStatusbar].width / 2;
    m.dialogButtonHeight = s[kButton].height / 3;
    m.dialogButtonWidth = s[kButton].width;
    return m;
}

const char* CaptionButtonHint(int index) {
    switch (index) {
    case kCaptionClose: return "关闭";
    case kCaptionMaxRestore: return "最大化/还原";
    case kCaptionMinimise: return "最小化";
    case kCaptionMenu: return "菜单";
    default: return "";
    }
}

int CaptionButtonColumn(int index, bool maximised) {
    switch (index) {
    case kCaptionClose: return 4;
    case kCaptionMaxRestore: return maximised ? 3 : 2;
    case kCaptionMinimise: return 1;
    default: return 0;
    }
}

// A pressed button shows row 2 only while it is also the hot one; when the pointer leaves it, it
// falls back to row 0.
int CaptionButtonRow(int index, int hotButton, int pressedButton) {
    if (index != hotButton) return 0;
    return index == pressedButton ? 2 : 1;
}

// With a border of 4 and a caption of 30, a 400 x 300 window gives {4, 30, 396, 296}; full screen
// moves the top to 4. Nothing is clamped, so a tiny window yields an inverted rectangle that
// contains no point.
SkinRect ClientRectOf(const FrameMetrics& m, int W, int H, bool fullScreen) {
    return {m.borderWidth, fullScreen ? m.borderWidth : m.captionHeight, W - m.borderWidth, H - m.borderWidth};
}

SkinSize DialogOuterSize(const FrameMetrics& m, int clientWidth, int clientHeight) {
    return {m.borderWidth + clientWidth + m.borderWidth, m.captionHeight + clientHeight + m.borderWidth};
}

CaptionHit CaptionButtonAt(const FrameMetrics& m, int W, int x, int y, bool dialogStyle) {
    CaptionHit hit;
    hit.buttonTop = (m.captionHeight - m.captionButtonHeight) / 2;
    hit.rightEdge = W - m.borderWidth;
    if (y < hit.buttonTop || y > hit.buttonTop + m.captionButtonHeight) return hit;
    for (int i = 0; i < 4; ++i) {
        // Neighbouring ranges share their boundary pixel, and the scan from the right gives it to
        // the right-hand button: with W 200, border 4 and width 20, x = 176 is button 0. Four
        // misses leave rightEdge four widths left of its start.
        if (hit.rightEdge - m.captionButtonWidth <= x && x <= hit.rightEdge) {
            hit.buttonTop += m.captionButtonWidth;
            hit.index = (i > 0 && dialogStyle) ? kCaptionNone : i;
            return hit;
        }
        hit.rightEdge -= m.captionButtonWidth;
    }
    return hit;
}

int DefaultHitTest(const FrameMetrics& m, int W, int H, int x, int y, bool dialogStyle, bool fullScreen) {
    SkinRect client = ClientRectOf(m, W, H, fullScreen);
    if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) return kHtClient;
    if (!dialogStyle) {
        bool left = x < m.borderWidth, right = x >= W - m.borderWidth, top = y < m.borderWidth, bottom = y >= H - m.borderWidth;
        // Corners go before edges, since a corner point satisfies both edge tests.
        if (top && left) return kHtTopLeft;
        if (top && right) return kHtTopRight;
        if (bottom && left) return kHtBottomLeft;
        if (bottom && right) return kHtBottomRight;
        if (left) return kHtLeft;
        if (right) return kHtRight;
        if (top) return kHtTop;
        if (bottom) return kHtBottom;
        return kHtNowhere;
    }
    return y < client.top ? kHtNowhere : kHtBorder;
}

FrameHit FrameHitTest(const FrameMetrics& m, int W, int H, int x, int y, bool dialogStyle, bool fullScreen) {
    FrameHit hit;
    hit.code = DefaultHitTest(m, W, H, x, y, dialogStyle, fullScreen);
    // Relies on the numbering of HitCode: resize edges and borders are final, while kHtNowhere and
    // kHtClient lie below kHtCaption and are refined here.
    if (hit.code >= kHtCaption) return hit;
    hit.caption = CaptionButtonAt(m, W, x, y, dialogStyle);
    hit.button = hit.caption.index;
    // Set even when no button was found, so that button -1 can clear the previous hot one.
    hit.setsHot = true;
    if (hit.button >= 0) {
        hit.code = kHtClient;
    } else if (y < m.captionHeight) {
        hit.code = kHtCaption;
    } else {
        int w = m.gripSize + m.borderWidth;
        if (x > W - w && y > H - w) hit.code = kHtBottomRight;
    }
    return hit;
}

// The two corner tiles at H - B - 1 overlap the bottom row, which starts one pixel further in and
// one lower. With B 4, W 100, H 80 the left pair is {0, 75, 4, 79} and {1, 76, 5, 80}.
std::array<SkinRect, 7> FrameTileTargets(const FrameMetrics& m, int W, int H) {
    const int B = m.borderWidth, TH = m.captionHeight;  // short names keep the table readable
    return {{
        {0, TH, B, H - B},
        {W - B, TH, W, H - B},
        {0, H - B - 1, B, H - 1},
        {W - B, H - B - 1, W, H - 1},
        {1, H - B, B + 1, H},
        {B + 1, H - B, W - B - 1, H},
        {W - B - 1, H - B, W - 1, H},
    }};
}

std::array<SkinRect, 3> CaptionSliceTargets(const FrameMetrics& m, int W) {
    return {{{0, 0, m.captionEndSlice, m.captionHeight}, {m.captionEndSlice, 0, W - m.captionEndSlice, m.captionHeight}, {W - m.captionEndSlice, 0, W, m.captionHeight}}};
}

std::vector<SkinRect> CaptionButtonTargets(const FrameMetrics& m, int W, bool dialogStyle) {
    std::vector<SkinRect> out;
    int right = W - m.captionEndSlice, top = (m.captionHeight - m.captionButtonHeight) / 2;
    // Entry i is the button numbered i in CaptionButton, so this order must stay right to left.
    for (int i = 0; i < CaptionButtonCount(dialogStyle); ++i) {
        out.push_back({right - m.captionButtonWidth, top, right, top + m.captionButtonHeight});
        right -= m.captionButtonWidth;
    }
    return out;
}

std::vector<DialogButtonSpec> DialogButtonLayout(int kind, const FrameMetrics& m, int outerWidth, int clientHeight) {
    std::vector<DialogButtonSpec> out;
    switch (kind) {
    case 0: out = {{"确定", 1, {}}}; break;
    case 1: out = {{"取消", 2, {}}, {"确定", 1, {}}}; break;
    case 4: out = {{"否", 7, {}}, {"是", 6, {}}}; break;
    default: return out;
    }
    // The right margin is taken from the outer width although bounds are client coordinates. Outer
    // width 408 and a 75 wide button give 317 to 392; with a border of 4 the client is 400 wide,
    // leaving 8. The next button ends at 309.
    int r = outerWidth - 16;
    int top = clientHeight - m.dialogButtonHeight - 8;
    for (auto& b : out) {
        int left = r - m.dialogButtonWidth;
        b.bounds = {left, top, left + m.dialogButtonWidth, top + m.dialogButtonHeight};
        r = left - 8;
    }
    return out;
}

SeparatorLine SeparatorOf(const FrameMetrics& m, int clientWidth, int clientHeight) {
    // The line lies 10 pixels above the button tops of DialogButtonLayout, which subtracts 8 where
    // this subtracts 18; change the two together.
    return {clientHeight - m.dialogButtonHeight - 18, 8, clientWidth - 8};
}

std::vector<ShapeRow> WindowShapeRows(int W, int H) {
    // Quarter ellipses of a 9 x 9 box: how far each of the first rows is cut in from the side.
    constexpr double r = 4.5;
    auto inset = [&](int d) {
        if (d >= 4) return 0;
        // Measured at the row's centre. The insets for d = 0, 1, 2, 3 come out as 3, 1, 1, 0.
        double dy = r - (d + 0.5);
        double dx = r - std::sqrt(r * r - dy * dy);
        return static_cast<int>(std::floor(dx + 0.75));
    };
    std::vector<ShapeRow> rows;
    // A negative height must not reach reserve, where it would become a huge unsigned size.
    rows.reserve(H > 0 ? H : 0);
    for (int y = 0; y < H; ++y) {
        // Distance to the nearer of the top and bottom rows, which mirrors the corners.
        int d = std::min(y, H - 1 - y);
        // Capped at half the width so that left never passes right: W = 5 gives [2, 3) in the
        // first row.
        int in = std::min(inset(d), W / 2);
        rows.push_back({in, W - in});
    }
    return rows;
}

}  // namespace xyf
