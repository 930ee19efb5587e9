#pragma once
#include "catalogue/SideBarFrame.h"
#include "skin/ColourValue.h"

#include <cairomm/context.h>
#include <gdkmm/rgba.h>

namespace xyf {

// The side bar's sizes taken from the skin's bitmaps.
SideBarFrame::Skin FrameSkin();
Gdk::RGBA Rgba(ColourValue c);
// Icon `icon` of the main window's 16 x 16 image list (ico_1.bmp).
void DrawIcon(const Cairo::RefPtr<Cairo::Context>& cr, int icon, int x, int y);
// The header's small icons (0 pin lying on its side, 1 cross, 2 upright pin), 12 x 11, drawn in
// the given colour.
void DrawHeaderIcon(const Cairo::RefPtr<Cairo::Context>& cr, int icon, int x, int y, ColourValue colour);
void RoundedBox(const Cairo::RefPtr<Cairo::Context>& cr, double l, double t, double r, double b, double radius);

}  // namespace xyf
