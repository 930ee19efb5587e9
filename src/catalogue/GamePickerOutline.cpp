#include "catalogue/GamePickerOutline.h"

#include <algorithm>

namespace xyf {

GamePickerOutline::GamePickerOutline(std::vector<GamePickerRow> rows)
    : rows_(std::move(rows)), parent_(rows_.size(), kTop), place_(rows_.size(), 0) {
    const auto n = static_cast<std::uint32_t>(rows_.size());
    std::vector<std::uint32_t> count(n + 1, 0);
    std::vector<std::uint32_t> open;  // the last row seen at each depth
    for (std::uint32_t i = 0; i < n; ++i) {
        // Rows come in document order, so a row is at most one level below the one before;
        // a deeper one is taken as the child of the last open row.
        const auto depth = std::min(static_cast<std::size_t>(std::max(rows_[i].depth, 0)), open.size());
        open.resize(depth);
        parent_[i] = depth == 0 ? kTop : open.back();
        place_[i] = count[Slot(parent_[i])]++;
        open.push_back(i);
    }
    childStart_.assign(n + 2, 0);
    for (std::uint32_t slot = 0; slot <= n; ++slot) childStart_[slot + 1] = childStart_[slot] + count[slot];
    children_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) children_[childStart_[Slot(parent_[i])] + place_[i]] = i;
}

std::uint32_t GamePickerOutline::ChildCount(std::uint32_t row) const {
    const std::uint32_t slot = Slot(row);
    return childStart_[slot + 1] - childStart_[slot];
}

std::uint32_t GamePickerOutline::Child(std::uint32_t row, std::uint32_t n) const {
    return n < ChildCount(row) ? children_[childStart_[Slot(row)] + n] : kTop;
}

std::uint32_t GamePickerOutline::Sibling(std::uint32_t row, int step) const {
    const std::int64_t place = static_cast<std::int64_t>(place_[row]) + step;
    if (place < 0) return kTop;
    return Child(parent_[row], static_cast<std::uint32_t>(place));
}

}  // namespace xyf
