#include "catalogue/GameSearch.h"

namespace xyf {

void GameSearch::ExpandIfChildMatches(GameTree& tree, RowId id, std::string_view text) {
    if (!tree.Node(id) || tree.Expanded(id) || !tree.HasChildNodes(id)) return;
    if (!tree.Valid(tree.FirstChild(id))) tree.FillLevel(id);
    for (RowId c = tree.FirstChild(id); tree.Valid(c); c = tree.NextSibling(c)) {
        if (!Contains(tree.Caption(c), text)) continue;
        // A folder whose own children did not match stays closed when walked; open the whole
        // chain now, or the match would sit below a closed folder and count as not found.
        for (RowId up = id; tree.Valid(up); up = tree.Parent(up)) {
            if (!tree.Expanded(up)) tree.Expand(up);
        }
        return;
    }
}

std::size_t GameSearch::Search(GameTree& tree, std::string_view text) {
    tree.ClearSelection();
    for (RowId id = tree.FirstTopLevel(); tree.Valid(id); id = tree.NextInTreeOrder(id))
        ExpandIfChildMatches(tree, id, text);
    if (text.empty()) return 0;
    std::size_t found = 0;
    const std::size_t n = tree.VisibleCount();
    for (std::size_t i = 0; i < n; ++i) {
        const RowId id = tree.VisibleId(i);
        if (Contains(tree.Caption(id), text)) {
            tree.Select(id);
            ++found;
        }
    }
    return found;
}

}  // namespace xyf
