#pragma once
#include "catalogue/GamePickerRows.h"

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treemodel.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

namespace xyf {

// The add-account dialog's drop-down game tree: the whole catalogue, fully expanded, the first
// row selected. It hides when it loses activation; picking a game (click or Enter) hands it over.
class GamePicker : public Gtk::Window {
public:
    GamePicker();
    // Fills the tree from the rows and shows it below `anchor`, as wide as `width`.
    void Drop(std::vector<GamePickerRow> rows, Gtk::Widget& anchor, int width);

    std::function<void(const std::string& caption, const std::string& location)> onPick;

    // The tree's model over the rows (the drop-down makes one on every opening).
    static Glib::RefPtr<Gtk::TreeModel> Fill(std::vector<GamePickerRow> rows);

    // The model's columns, in this order.
    struct Columns : Gtk::TreeModelColumnRecord {
        Columns() {
            add(caption);
            add(location);
            add(folder);
        }
        Gtk::TreeModelColumn<Glib::ustring> caption;
        Gtk::TreeModelColumn<std::string> location;
        Gtk::TreeModelColumn<bool> folder;
    };
    static const Columns& TheColumns();

private:
    void PickSelected();

    Glib::RefPtr<Gtk::TreeModel> model_;
    Gtk::ScrolledWindow scroller_;
    Gtk::TreeView tree_;
};

}  // namespace xyf
