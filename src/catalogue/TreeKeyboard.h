#pragma once
#include "catalogue/GameTree.h"

#include <cstddef>

namespace xyf {

// The game tree by keys. The keys act on a cursor row: the row the keyboard last moved to or
// the pointer last pressed, while it is shown; a selection made otherwise (a search) takes over,
// its first game before its other rows. Moving selects the new row alone, as the pointer's
// selection shows a row.
class TreeKeyboard {
public:
    enum class Key { kUp, kDown, kHome, kEnd, kPageUp, kPageDown, kLeft, kRight, kEnter, kMenu };
    enum class Action {
        kNone,
        kMoved,     // the cursor is on `row` now: keep it in view
        kToggled,   // a folder opened or closed
        kLaunch,    // Enter on a game: launch `row` as a double-click does
        kOpenMenu,  // the menu key on a game: `row` is selected for its game menu
    };
    struct Result {
        Action action = Action::kNone;
        RowId row;
    };

    // The row the keys act on; invalid when there is none.
    RowId Cursor(const GameTree& tree) const;
    // A pointer press on a row puts the cursor there.
    void SetCursor(RowId row) { cursor_ = row; }
    // pageRows: the rows the tree shows at once.
    Result Press(GameTree& tree, Key key, std::size_t pageRows);

private:
    Result MoveTo(GameTree& tree, std::size_t index);

    RowId cursor_;
};

}  // namespace xyf
