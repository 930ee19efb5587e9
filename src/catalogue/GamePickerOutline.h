#pragma once
#include "catalogue/GamePickerRows.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xyf {

// The picker's rows as a tree a view can walk: each row's parent, its place among its siblings
// and its children, all found by index. Built once in linear time; a tree model answers every
// question from it without copying the rows into a store.
class GamePickerOutline {
public:
    static constexpr std::uint32_t kTop = UINT32_MAX;  // the parent of top-level rows

    explicit GamePickerOutline(std::vector<GamePickerRow> rows);

    std::size_t Size() const { return rows_.size(); }
    const GamePickerRow& Row(std::uint32_t row) const { return rows_[row]; }
    std::uint32_t Parent(std::uint32_t row) const { return parent_[row]; }
    std::uint32_t IndexAmongSiblings(std::uint32_t row) const { return place_[row]; }
    // Children of `row`, or the top-level rows for kTop.
    std::uint32_t ChildCount(std::uint32_t row) const;
    // The n-th child, or kTop when there is none.
    std::uint32_t Child(std::uint32_t row, std::uint32_t n) const;
    // The sibling `step` places away (+1 next, -1 previous), or kTop.
    std::uint32_t Sibling(std::uint32_t row, int step) const;

private:
    std::uint32_t Slot(std::uint32_t row) const { return row == kTop ? static_cast<std::uint32_t>(rows_.size()) : row; }

    std::vector<GamePickerRow> rows_;
    std::vector<std::uint32_t> parent_;
    std::vector<std::uint32_t> place_;
    // Children of every row in one array: those of row r at [childStart_[r], childStart_[r + 1]);
    // the top-level rows last, under the slot rows_.size().
    std::vector<std::uint32_t> childStart_;
    std::vector<std::uint32_t> children_;
};

}  // namespace xyf
