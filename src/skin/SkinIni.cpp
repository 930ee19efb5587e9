/*
 * Fills the skin's font and colours from an INI file, assigning each value as soon as it is
 * parsed. The order of the statements therefore decides which settings are already new when a
 * colour throws.
 */
#include "skin/SkinIni.h"

#include "settings/IniFile.h"

namespace xyf {

void ReadSkinIni(const std::string& path, SkinSettings& into) {
    IniFile ini(path);
    into.font.name = ini.ReadString("Font", "Name", "Verdana");
    into.font.size = static_cast<int>(ini.ReadInteger("Font", "Size", 9));
    into.font.colour = ParseColourValue(ini.ReadString("Font", "Color", "0"));
    // Defaults are colour names that go through the same parser as text from the file.
    into.colours.face = ParseColourValue(ini.ReadString("Color", "Face", "clBtnFace"));
    into.colours.shadow = ParseColourValue(ini.ReadString("Color", "Shadow", "clBtnShadow"));
    into.colours.light = ParseColourValue(ini.ReadString("Color", "Light", "clBtnHighLight"));
    into.colours.menuShadow = ParseColourValue(ini.ReadString("Color", "MenuShadow", "clBtnShadow"));
    into.colours.menuFace = ParseColourValue(ini.ReadString("Color", "MenuFace", "clMenu"));
}

}  // namespace xyf
