/*
 * Maps each key press to a change of the tree's selection or folders and a result telling the
 * caller what to do next. Press first settles the cursor row, since a selection made elsewhere can
 * override the stored one, and then works on display indices. Launching and opening the menu are
 * only reported, not carried out here.
 */
#include "catalogue/TreeKeyboard.h"

#include <algorithm>

namespace xyf {

RowId TreeKeyboard::Cursor(const GameTree& tree) const {
    const std::size_t n = tree.VisibleCount();
    const bool cursorShown = tree.VisibleIndexOf(cursor_) < n;
    const std::vector<RowId> selection = tree.Selection();
    // The stored cursor holds while it is shown and either nothing is selected or it is itself
    // selected.
    if (cursorShown && (selection.empty() || tree.Selected(cursor_))) return cursor_;
    // A selection the keys did not make: its first shown game, else its first shown row.
    RowId first;
    for (std::size_t i = 0; i < n; ++i) {
        const RowId id = tree.VisibleId(i);
        if (!tree.Selected(id)) continue;
        if (tree.IsGame(id)) return id;
        // Remembers the first selected row of another kind but keeps looking, as a game further
        // down wins.
        if (!tree.Valid(first)) first = id;
    }
    return first;
}

TreeKeyboard::Result TreeKeyboard::MoveTo(GameTree& tree, std::size_t index) {
    const RowId row = tree.VisibleId(index);
    tree.ClearSelection();
    tree.Select(row);
    cursor_ = row;
    return {Action::kMoved, row};
}

TreeKeyboard::Result TreeKeyboard::Press(GameTree& tree, Key key, std::size_t pageRows) {
    const std::size_t n = tree.VisibleCount();
    if (n == 0) return {};
    const RowId cursor = Cursor(tree);
    const std::size_t at = tree.VisibleIndexOf(cursor);
    const bool none = at >= n;
    // A page keeps one row of overlap: 10 rows shown move the cursor by 9. With 0 or 1 rows it
    // still moves by one.
    const std::size_t page = std::max<std::size_t>(1, pageRows > 1 ? pageRows - 1 : 1);
    switch (key) {
    case Key::kUp: return MoveTo(tree, none || at == 0 ? 0 : at - 1);
    case Key::kDown: return MoveTo(tree, none ? 0 : std::min(at + 1, n - 1));
    case Key::kHome: return MoveTo(tree, 0);
    case Key::kEnd: return MoveTo(tree, n - 1);
    // The step is capped at the current index because the subtraction is unsigned: from row 3 with
    // a page of 9 it lands on 0 instead of wrapping.
    case Key::kPageUp: return MoveTo(tree, none ? 0 : at - std::min(at, page));
    case Key::kPageDown: return MoveTo(tree, none ? 0 : std::min(at + page, n - 1));
    case Key::kRight:
        if (none) return MoveTo(tree, 0);
        if (tree.Expanded(cursor)) {
            const RowId child = tree.FirstChild(cursor);
            return tree.Valid(child) ? MoveTo(tree, tree.VisibleIndexOf(child)) : Result{};
        }
        // Expand changes the tree, so it comes last, after games and childless rows are ruled out.
        // The cursor stays on the folder, and a second press enters it.
        if (tree.IsGame(cursor) || !tree.HasChildNodes(cursor) || !tree.Expand(cursor)) return {};
        return {Action::kToggled, cursor};
    case Key::kLeft:
        if (none) return MoveTo(tree, 0);
        if (tree.Expanded(cursor)) {
            tree.Collapse(cursor);
            return {Action::kToggled, cursor};
        }
        // On a closed folder or a game, left climbs to the parent; a top row has none and nothing
        // happens.
        if (const RowId parent = tree.Parent(cursor); tree.Valid(parent)) return MoveTo(tree, tree.VisibleIndexOf(parent));
        return {};
    case Key::kEnter:
        if (none) return {};
        if (tree.IsGame(cursor)) return tree.Node(cursor) ? Result{Action::kLaunch, cursor} : Result{};
        if (tree.Expanded(cursor)) {
            tree.Collapse(cursor);
            return {Action::kToggled, cursor};
        }
        if (!tree.HasChildNodes(cursor) || !tree.Expand(cursor)) return {};
        return {Action::kToggled, cursor};
    case Key::kMenu:
        if (none || !tree.IsGame(cursor) || !tree.Node(cursor)) return {};
        // The menu acts on one game, so any wider selection is reduced to the cursor row first.
        tree.ClearSelection();
        tree.Select(cursor);
        cursor_ = cursor;
        return {Action::kOpenMenu, cursor};
    }
    return {};
}

}  // namespace xyf
