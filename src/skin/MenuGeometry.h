#pragma once
#include "skin/SkinGeometry.h"

#include <optional>

namespace xyf {

// Owner-drawn menu items: how large an item is and where its parts go. Sizes come from the skin:
// an item is as high as bg_menuitem.bmp, its images are cells of ico_1.bmp.
inline constexpr int kMenuSeparatorHeight = 8;
inline constexpr int kMenuExtraWidth = 32;     // beyond the caption's text width
inline constexpr int kMenuIconColumn = 22;     // the shadowed column on the left
inline constexpr int kMenuTextLeft = 25;       // the caption's left edge, from the item's
inline constexpr int kMenuSeparatorLeft = 24;  // the separator line's left end, from the item's
inline constexpr int kMenuSeparatorRightGap = 2;
inline constexpr int kMenuImageLeft = 3;
inline constexpr int kMenuCheckImage = 8;  // the image list's check mark
inline constexpr int kMenuImageSize = 16;  // cells of the image list are square

struct MenuItemState {
    bool separator = false;
    bool selected = false;
    bool enabled = true;
    bool checked = false;
    int image = -1;  // index into the image list; below 0: none
};

// Width and height of an item whose caption is textWidth pixels wide in the menu font.
SkinSize MeasureMenuItem(bool separator, int textWidth, int menuItemBitmapHeight);

// What an item of rectangle `item` shows, in the order it is painted.
struct MenuItemPaint {
    SkinRect face;                       // MenuFace
    SkinRect iconColumn;                 // MenuShadow
    std::optional<SkinRect> separator;   // a 1-pixel line in MenuShadow; nothing else follows
    std::optional<SkinRect> highlight;   // bg_menuitem.bmp as three slices
    int image = -1;                      // the image drawn, -1 none
    int imageLeft = 0, imageTop = 0;
    bool imageDisabled = false;
    SkinRect text;                       // the caption: one line, vertically centred
    bool textGrey = false;
};
MenuItemPaint LayOutMenuItem(const MenuItemState& state, SkinRect item, int menuItemBitmapHeight,
                             int imageHeight = kMenuImageSize);

}  // namespace xyf
