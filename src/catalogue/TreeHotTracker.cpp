/*
 * Follows the pointer by row id and remembers the display index beside it. Move compares the row
 * now under the pointer with the hot one and reports a change only when they differ. HotButton
 * then places the button from the remembered index, or looks the row up again if the index no
 * longer matches.
 */
#include "catalogue/TreeHotTracker.h"

namespace xyf {

bool TreeHotTracker::Move(const GameTree& tree, const TreeViewport& view, int y) {
    const std::optional<std::size_t> index = view.IndexAt(tree, y);
    const RowId now = index ? tree.VisibleId(*index) : RowId{};
    // Refreshed even when the row is unchanged, since rows opening above it shift its index.
    hotIndex_ = index.value_or(0);
    if (now == Hot(tree)) {
        hot_ = now;
        return false;
    }
    hot_ = now;
    // A new hot row also restarts a poll that StopPolling ended.
    polling_ = tree.Valid(now);
    return true;
}

bool TreeHotTracker::ShowsHotButton(const GameTree& tree, RowId id) {
    return tree.IsGame(id) && !(tree.Parent(id) == tree.MyGamesRow() && tree.Valid(tree.MyGamesRow()));
}

std::optional<TreeHotTracker::ButtonPlace> TreeHotTracker::HotButton(const GameTree& tree,
                                                                     const TreeViewport& view, int treeWidth,
                                                                     int buttonSize) const {
    const RowId hot = Hot(tree);
    if (!ShowsHotButton(tree, hot)) return std::nullopt;
    // The index seen at the last move stays right until the visible rows change.
    const std::size_t index = tree.VisibleId(hotIndex_) == hot ? hotIndex_ : tree.VisibleIndexOf(hot);
    if (index >= tree.VisibleCount()) return std::nullopt;
    return ButtonPlace{treeWidth - buttonSize, view.RowTop(index), buttonSize};
}

}  // namespace xyf
