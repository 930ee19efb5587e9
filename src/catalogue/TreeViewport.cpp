/*
 * Converts between pixels and display indices by dividing by the fixed row height, without walking
 * the rows. Results are checked against the tree's visible count, so they never point past the
 * last row.
 */
#include "catalogue/TreeViewport.h"

#include <algorithm>

namespace xyf {

std::optional<std::size_t> TreeViewport::IndexAt(const GameTree& tree, int y) const {
    if (rowHeight <= 0) return std::nullopt;
    const long long content = static_cast<long long>(y) + scrollY;
    // Must precede the division, which rounds toward zero: -5 / 20 would give row 0.
    if (content < 0) return std::nullopt;
    const auto index = static_cast<std::size_t>(content / rowHeight);
    if (index >= tree.VisibleCount()) return std::nullopt;
    return index;
}

RowId TreeViewport::RowAt(const GameTree& tree, int y) const {
    const std::optional<std::size_t> index = IndexAt(tree, y);
    return index ? tree.VisibleId(*index) : RowId{};
}

TreeViewport::Slice TreeViewport::PaintSlice(const GameTree& tree) const {
    const std::size_t count = tree.VisibleCount();
    if (rowHeight <= 0 || height <= 0) return {};
    const long long top = std::max(0, scrollY);
    const long long bottom = top + height;  // exclusive
    const auto first = static_cast<std::size_t>(top / rowHeight);
    // Rounds up to include a partly shown last row. Height 100 scrolled by 30 with 20-pixel rows
    // gives first 1 and last 7.
    const auto last = static_cast<std::size_t>((bottom + rowHeight - 1) / rowHeight);
    return {std::min(first, count), std::min(last, count)};
}

}  // namespace xyf
