#pragma once
#include "shell/ShellCommand.h"

#include <vector>

namespace xyf {

class ShellController;

// One row of a menu table: its caption, the command it gives, whether it shows the command's
// state as a check mark, when it is enabled, and the rows of its submenu; or a separator line.
struct MenuEntry {
    const char* caption = "";
    ShellCommand command = ShellCommand::kNone;
    bool check = false;
    // Null: always enabled.
    bool (*enabled)(const ShellController& controller) = nullptr;
    std::vector<MenuEntry> submenu;
    bool separator = false;
};

}  // namespace xyf
