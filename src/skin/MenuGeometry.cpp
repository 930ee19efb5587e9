/*
 * Works out menu item sizes and the places of their parts by arithmetic alone, leaving the
 * painting to the caller.
 */
#include "skin/MenuGeometry.h"

#include <algorithm>

namespace xyf {

SkinSize MeasureMenuItem(bool separator, int textWidth, int menuItemBitmapHeight) {
    return {textWidth + kMenuExtraWidth, separator ? kMenuSeparatorHeight : menuItemBitmapHeight};
}

MenuItemPaint LayOutMenuItem(const MenuItemState& state, SkinRect item, int menuItemBitmapHeight, int imageHeight) {
    MenuItemPaint p;
    p.face = item;
    p.iconColumn = {item.left, item.top, std::min(item.left + kMenuIconColumn, item.right), item.bottom};
    if (state.separator) {
        // An item from 0 to 8 gets its line at y 4, ending at 5.
        const int y = item.top + (item.bottom - item.top) / 2;
        p.separator = SkinRect{item.left + kMenuSeparatorLeft, y, item.right - kMenuSeparatorRightGap, y + 1};
        return p;
    }
    if (state.selected && state.enabled) p.highlight = item;
    // The check mark takes the place of the item's own image.
    p.image = state.checked ? kMenuCheckImage : state.image;
    if (p.image >= 0) {
        p.imageLeft = item.left + kMenuImageLeft;
        // Centred in the bitmap's height, not the rectangle's: heights 22 and 16 give an offset of
        // 3.
        p.imageTop = item.top + (menuItemBitmapHeight - imageHeight) / 2;
        p.imageDisabled = !state.enabled;
    }
    p.text = {item.left + kMenuTextLeft, item.top, item.right, item.bottom};
    p.textGrey = !state.enabled;
    return p;
}

}  // namespace xyf
