#pragma once
#include "catalogue/GameTree.h"
#include "catalogue/TreeKeyboard.h"

#include <gdk/gdk.h>

#include <functional>
#include <utility>

namespace xyf {

// The game tree's keys: presses on the tree widget turned into the moves of the tree's keyboard
// logic and into the side bar's commands.
class TreeKeys {
public:
    struct Commands {
        std::function<void(RowId)> keepVisible;
        std::function<void(RowId)> launch;
        std::function<void(RowId)> openMenu;
        std::function<void()> changed;         // the tree is to be painted anew
        std::function<void()> focusSearchBox;  // Tab and Shift+Tab
    };

    TreeKeys(GameTree& tree, Commands commands) : tree_(tree), commands_(std::move(commands)) {}

    // A key press on the tree showing `pageRows` rows at once; true when the key was the tree's.
    bool Press(const GdkEventKey& e, int pageRows);
    TreeKeyboard& Keyboard() { return keyboard_; }
    const TreeKeyboard& Keyboard() const { return keyboard_; }

private:
    GameTree& tree_;
    Commands commands_;
    TreeKeyboard keyboard_;
};

}  // namespace xyf
