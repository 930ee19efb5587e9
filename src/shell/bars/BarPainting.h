#pragma once
#include "shell/bars/BarGeometry.h"
#include "skin/Skin.h"

// What the bar views share to paint the geometry the layout logic computes.
namespace xyf {

inline SkinRect ToSkin(const PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

inline void CopyBitmap(const Cairo::RefPtr<Cairo::Context>& cr, const SkinBitmap& bmp, const BitmapCopy& c,
                       bool transparent) {
    DrawSlice(cr, bmp, ToSkin(c.source), ToSkin(c.dest), transparent);
}

inline PixelSize SizeOf(const SkinBitmap& bmp) { return {bmp.Width(), bmp.Height()}; }

}  // namespace xyf
