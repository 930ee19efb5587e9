#pragma once
#include "skin/ColourValue.h"

#include <string>

namespace xyf {

struct SkinFontSpec {
    std::string name;  // empty: the platform's default font
    int size = 0;      // points; 0: the platform's default size
    ColourValue colour = 0;
};

// The skin's five colours; black until a skin is loaded.
struct SkinColours {
    ColourValue face = 0, shadow = 0, light = 0, menuShadow = 0, menuFace = 0;
};

struct SkinSettings {
    SkinFontSpec font;
    SkinColours colours;
};

// Reads the skin's INI file into `into`, key by key in file order of use. A missing file or key
// gives the defaults. A colour that is neither a name nor an integer throws Error and leaves the
// keys read before it in place, so callers see exactly how far the file got.
void ReadSkinIni(const std::string& path, SkinSettings& into);

}  // namespace xyf
