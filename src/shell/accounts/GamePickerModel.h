#pragma once
#include "catalogue/GamePickerRows.h"

#include <gtkmm/treemodel.h>

#include <vector>

namespace xyf {

// A read-only tree model straight over the picker's rows, with the columns of
// GamePicker::Columns (caption, location, folder). It copies nothing into a store, so the
// drop-down fills in about the time the rows take to make.
Glib::RefPtr<Gtk::TreeModel> MakeGamePickerModel(std::vector<GamePickerRow> rows);

}  // namespace xyf
