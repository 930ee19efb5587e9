#pragma once
#include "catalogue/Catalogue.h"

#include <string>
#include <vector>

namespace xyf {

// One row of the add-account dialog's game picker: a folder or a game of the catalogue, in
// document order, with its depth below the root (top level 0). Rows hold copies, so the picker
// keeps working when the catalogue is loaded again.
struct GamePickerRow {
    int depth = 0;
    bool folder = false;
    std::string caption;   // as the tree shows it
    std::string location;  // games only

    bool operator==(const GamePickerRow&) const = default;
};

// Every element below the catalogue's root, depth first, without recursion.
std::vector<GamePickerRow> GamePickerRows(const Catalogue& catalogue);

}  // namespace xyf
