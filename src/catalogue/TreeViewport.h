#pragma once
#include "catalogue/GameTree.h"

#include <cstddef>
#include <optional>

namespace xyf {

// Fixed-height rows under a vertical scroll offset: which display index lies at a y, where a
// row is, and which rows a paint must touch. Nothing here depends on the tree's size.
struct TreeViewport {
    int rowHeight = 1;  // bg_item.bmp height
    int scrollY = 0;    // pixels scrolled off the top
    int height = 0;     // visible height of the tree

    // Display index at a y in tree coordinates, or nothing (above, below the last row).
    std::optional<std::size_t> IndexAt(const GameTree& tree, int y) const;
    RowId RowAt(const GameTree& tree, int y) const;
    int RowTop(std::size_t index) const { return static_cast<int>(index) * rowHeight - scrollY; }

    // The display indices [first, last) that intersect the visible height.
    struct Slice {
        std::size_t first = 0, last = 0;
    };
    Slice PaintSlice(const GameTree& tree) const;
};

}  // namespace xyf
