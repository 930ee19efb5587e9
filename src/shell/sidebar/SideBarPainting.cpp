/*
 * Paints the side bar's small parts with Cairo and converts skin data for it. DrawIcon copies from
 * a skin bitmap, while DrawHeaderIcon strokes its shapes itself. RoundedBox only leaves a path,
 * which its caller fills or strokes.
 */
#include "shell/sidebar/SideBarPainting.h"

#include "skin/Skin.h"

#include <cmath>

namespace xyf {

SideBarFrame::Skin FrameSkin() {
    const Skin& s = TheSkin();
    return {s[kBtnSplit].Width(), s[kBtnSplit].Height() / 7, s[kBgTitlebar2].Width()};
}

// Red is the lowest byte, then green, then blue. The factor 257 stretches 0..255 over the full 16
// bits: 255 * 257 = 65535.
Gdk::RGBA Rgba(ColourValue c) {
    Gdk::RGBA rgba;
    rgba.set_rgba_u(static_cast<gushort>((c & 0xFF) * 257), static_cast<gushort>(((c >> 8) & 0xFF) * 257),
                    static_cast<gushort>(((c >> 16) & 0xFF) * 257));
    return rgba;
}

void DrawIcon(const Cairo::RefPtr<Cairo::Context>& cr, int icon, int x, int y) {
    const SkinBitmap& icons = TheSkin()[kIco1];
    // The icons lie side by side, so icon 3 is cut from x 48 to 64.
    const int c = icon * 16;
    DrawSlice(cr, icons, {c, 0, c + 16, 16}, {x, y, x + 16, y + 16}, true);
}

void DrawHeaderIcon(const Cairo::RefPtr<Cairo::Context>& cr, int icon, int x, int y, ColourValue colour) {
    SetSourceColour(cr, colour);
    // With width 1, an upright or level line at a half-pixel position fills exactly one pixel
    // column or row.
    cr->set_line_width(1);
    if (icon == 1) {
        cr->move_to(x + 2.5, y + 2.5);
        cr->line_to(x + 9.5, y + 9.5);
        cr->move_to(x + 9.5, y + 2.5);
        cr->line_to(x + 2.5, y + 9.5);
    } else if (icon == 2) {  // upright pin
        cr->rectangle(x + 3.5, y + 0.5, 5, 6);
        cr->move_to(x + 1.5, y + 6.5);
        cr->line_to(x + 10.5, y + 6.5);
        cr->move_to(x + 6, y + 6.5);
        cr->line_to(x + 6, y + 10.5);
    } else {  // pin lying on its side
        cr->rectangle(x + 4.5, y + 3.5, 6, 5);
        cr->move_to(x + 4.5, y + 1.5);
        cr->line_to(x + 4.5, y + 10.5);
        cr->move_to(x + 4.5, y + 6);
        cr->line_to(x + 0.5, y + 6);
    }
    cr->stroke();
}

void RoundedBox(const Cairo::RefPtr<Cairo::Context>& cr, double l, double t, double r, double b, double radius) {
    // Drops the current point, so no stray line runs from an earlier path to the first arc.
    cr->begin_new_sub_path();
    cr->arc(r - radius, t + radius, radius, -M_PI / 2, 0);
    cr->arc(r - radius, b - radius, radius, 0, M_PI / 2);
    cr->arc(l + radius, b - radius, radius, M_PI / 2, M_PI);
    cr->arc(l + radius, t + radius, radius, M_PI, 3 * M_PI / 2);
    cr->close_path();
}

}  // namespace xyf
