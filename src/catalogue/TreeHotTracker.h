#pragma once
#include "catalogue/GameTree.h"
#include "catalogue/TreeViewport.h"

#include <cstddef>
#include <optional>

namespace xyf {

// The row under the pointer and the hot button ("添加到我的最爱") that sits at its right end.
// The hot row is kept as an id, so a row deleted meanwhile reads as no hot row.
class TreeHotTracker {
public:
    struct ButtonPlace {
        int left = 0, top = 0, size = 0;
    };

    // The pointer at y (tree coordinates), or a poll tick: true when the hot row changed, and
    // the tree must be repainted once.
    bool Move(const GameTree& tree, const TreeViewport& view, int y);
    // A right press stops the poll until the hot row next changes.
    void StopPolling() { polling_ = false; }

    RowId Hot(const GameTree& tree) const { return tree.Valid(hot_) ? hot_ : RowId{}; }
    // The 250 ms poll runs exactly while a row is hot.
    bool Polling() const { return polling_; }
    // Where the hot button goes for a tree width and button size; nothing when it is hidden.
    std::optional<ButtonPlace> HotButton(const GameTree& tree, const TreeViewport& view, int treeWidth,
                                         int buttonSize) const;

    // Games get the button, except those already under "我的游戏".
    static bool ShowsHotButton(const GameTree& tree, RowId id);

private:
    RowId hot_;
    std::size_t hotIndex_ = 0;
    bool polling_ = false;
};

}  // namespace xyf
