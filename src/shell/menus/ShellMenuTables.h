#pragma once
#include "shell/menus/MenuEntry.h"

#include <vector>

// The tables the shell's menus are built from: a menu item is changed here and nowhere else.
namespace xyf {

// The menu a right press on a tab opens; rows top to bottom.
const std::vector<MenuEntry>& TabMenuEntries();
// The toolbar's drop-downs: under the refresh button and under the account button.
const std::vector<MenuEntry>& RefreshMenuEntries();
const std::vector<MenuEntry>& AccountMenuEntries();
// The menu of the caption's menu button, and the tray icon's menu.
const std::vector<MenuEntry>& MainMenuEntries();
const std::vector<MenuEntry>& TrayMenuEntries();

}  // namespace xyf
