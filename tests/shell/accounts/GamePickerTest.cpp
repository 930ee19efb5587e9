#include "shell/accounts/GamePicker.h"

#include <gtest/gtest.h>
#include <gtkmm/main.h>

namespace xyf {
namespace {

// The store as an outline: one line per row, indented by depth, with its location.
std::string Outline(const Gtk::TreeModel::Children& rows, int depth = 0) {
    std::string out;
    for (const Gtk::TreeModel::Row& row : rows) {
        const Glib::ustring caption = row[GamePicker::TheColumns().caption];
        const std::string location = row[GamePicker::TheColumns().location];
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + caption.raw() + (location.empty() ? "" : " " + location) +
               (row[GamePicker::TheColumns().folder] ? "/" : "") + "\n";
        out += Outline(row.children(), depth + 1);
    }
    return out;
}

TEST(GamePicker, FillKeepsDocumentOrderAndNesting) {
    Gtk::Main::init_gtkmm_internals();
    Glib::RefPtr<Gtk::TreeStore> store = Gtk::TreeStore::create(GamePicker::TheColumns());
    const std::vector<GamePickerRow> rows{
        {0, true, "A", ""}, {1, false, "a1", "A\\a1\\"}, {1, true, "B", ""}, {2, false, "b1", "L1"},
        {2, false, "b2", "L2"}, {1, false, "a2", "A\\a2\\"}, {0, false, "top", "T"}, {0, true, "E", ""},
    };
    GamePicker::Fill(store, rows);
    EXPECT_EQ(Outline(store->children()), "A/\n  a1 A\\a1\\\n  B/\n    b1 L1\n    b2 L2\n  a2 A\\a2\\\ntop T\nE/\n");
    // Filled again (a catalogue refresh): the old rows go.
    GamePicker::Fill(store, {{0, false, "only", "O"}});
    EXPECT_EQ(Outline(store->children()), "only O\n");
}

}  // namespace
}  // namespace xyf
