/*
 * Turns an OwnerDrawnBar into a link by installing two callbacks. The bar's hover tracking calls
 * the first to learn whether the pointer is on the link, and the second reads the resulting
 * OverIndex to draw the underline.
 */
#include "skin/LinkLabel.h"

#include "skin/Skin.h"

#include <pangomm/layout.h>

namespace xyf {

void MakeLinkLabel(OwnerDrawnBar& control, ColourValue formColour) {
    control.OnGetIndex = [](OwnerDrawnBar& c, int& index, int x, int y) {
        if (SingleItemIndex(c.get_allocated_width(), c.get_allocated_height(), x, y) == 0) index = 0;
    };
    control.OnDrawControl = [formColour](OwnerDrawnBar& c, const Cairo::RefPtr<Cairo::Context>& cr) {
        const int w = c.get_allocated_width(), h = c.get_allocated_height();
        // A ColourValue holds blue in its high byte, so this is not red.
        constexpr ColourValue kBlue = 0xFF0000;
        FillRect(cr, {0, 0, w, h}, formColour);
        DrawSkinText(cr, TheSkin().Font(), kBlue, c.Hint(), {0, 0, w, h}, 0);
        if (c.OverIndex() >= 0) FillRect(cr, {0, h - 1, w, h}, kBlue);
    };
}

TextSize MakeTextLink(OwnerDrawnBar& control, const std::string& text, ColourValue formColour) {
    control.SetHint(text);
    MakeLinkLabel(control, formColour);
    // Measured with the font the draw callback uses, so the requested size fits the drawn text.
    auto layout = control.create_pango_layout(text);
    layout->set_font_description(TheSkin().Font());
    TextSize size;
    layout->get_pixel_size(size.width, size.height);
    control.set_size_request(size.width, size.height);
    return size;
}

}  // namespace xyf
