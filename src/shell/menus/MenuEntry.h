#pragma once
#include "shell/controller/ShellCommand.h"

#include <vector>

namespace xyf {

class ShellController;

// One row of a menu table: its caption, the command it gives, whether it shows the command's
// state as a check mark, its image, when it is enabled, and the rows of its submenu. A separator
// row is a line and nothing else.
struct MenuEntry {
    const char* caption = "";
    ShellCommand command = ShellCommand::kNone;
    bool check = false;
    bool separator = false;
    // Index into the skin's image list; -1: none.
    int image = -1;
    // Null: always enabled.
    bool (*enabled)(const ShellController& controller) = nullptr;
    // Null: `caption` always; else the caption the command's state calls for.
    const char* (*captionFor)(const ShellController& controller) = nullptr;
    std::vector<MenuEntry> submenu;
};

}  // namespace xyf
