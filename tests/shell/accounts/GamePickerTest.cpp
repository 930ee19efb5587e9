/*
 * Checks the tree model that GamePicker::Fill builds from a flat list of rows, each carrying its
 * depth. One test walks the result through gtkmm and compares it as text; the other calls the
 * GtkTreeModel C functions directly, where a wrong path or iterator would show. Both use the same
 * rows, and gtkmm's type tables have to be set up before a model is made.
 */
#include "shell/accounts/GamePicker.h"

#include <gtest/gtest.h>
#include <gtkmm/main.h>

namespace xyf {
namespace {

// The model as an outline: one line per row, indented by depth, with its location.
std::string Outline(const Gtk::TreeModel::Children& rows, int depth = 0) {
    std::string out;
    for (const Gtk::TreeModel::Row& row : rows) {
        const Glib::ustring caption = row[GamePicker::TheColumns().caption];
        const std::string location = row[GamePicker::TheColumns().location];
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + caption.raw() + (location.empty() ? "" : " " + location) +
               (row[GamePicker::TheColumns().folder] ? "/" : "") + "\n";
        // Children are printed right after their parent, so the text keeps the order of the input
        // rows.
        out += Outline(row.children(), depth + 1);
    }
    return out;
}

// The first field is the depth: a row hangs under the nearest earlier row one level up. So b1 (2)
// goes under B (1), and a2, back at 1, under A.
const std::vector<GamePickerRow> kRows{
    {0, true, "A", ""}, {1, false, "a1", "A\\a1\\"}, {1, true, "B", ""}, {2, false, "b1", "L1"},
    {2, false, "b2", "L2"}, {1, false, "a2", "A\\a2\\"}, {0, false, "top", "T"}, {0, true, "E", ""},
};

TEST(GamePicker, FillKeepsDocumentOrderAndNesting) {
    // Registers gtkmm's wrapper types without opening a display, which a full GTK start would
    // need.
    Gtk::Main::init_gtkmm_internals();
    const Glib::RefPtr<Gtk::TreeModel> model = GamePicker::Fill(kRows);
    EXPECT_EQ(Outline(model->children()), "A/\n  a1 A\\a1\\\n  B/\n    b1 L1\n    b2 L2\n  a2 A\\a2\\\ntop T\nE/\n");
    // Filled again (a catalogue refresh): a model of the new rows only.
    EXPECT_EQ(Outline(GamePicker::Fill({{0, false, "only", "O"}})->children()), "only O\n");
    EXPECT_EQ(Outline(GamePicker::Fill({})->children()), "");
}

// What a tree view asks of its model: rows by path and back, parents, previous rows, counts.
TEST(GamePicker, PathsAndIteratorsAgree) {
    Gtk::Main::init_gtkmm_internals();
    const Glib::RefPtr<Gtk::TreeModel> model = GamePicker::Fill(kRows);
    GtkTreeModel* raw = model->gobj();
    struct Case {
        const char* path;
        const char* caption;  // nullptr: no such row
    };
    // "0:1:1" reads as A, its second child B, and B's second child b2. The rows without a caption
    // lie past the end of a level ("3", "0:3") or below a row without children ("1:0", "0:1:1:0").
    for (const Case& c : {Case{"0", "A"}, Case{"0:1", "B"}, Case{"0:1:1", "b2"}, Case{"0:2", "a2"}, Case{"2", "E"},
                          Case{"3", nullptr}, Case{"0:3", nullptr}, Case{"1:0", nullptr}, Case{"0:1:1:0", nullptr}}) {
        SCOPED_TRACE(c.path);
        GtkTreeIter iter;
        const bool found = gtk_tree_model_get_iter_from_string(raw, &iter, c.path);
        ASSERT_EQ(found, c.caption != nullptr);
        if (!found) continue;
        gchar* caption = nullptr;
        // Column 0 is the caption; the string is a copy the caller must free.
        gtk_tree_model_get(raw, &iter, 0, &caption, -1);
        EXPECT_STREQ(caption, c.caption);
        g_free(caption);
        gchar* back = gtk_tree_model_get_string_from_iter(raw, &iter);
        EXPECT_STREQ(back, c.path) << "the row's path leads back to it";
        g_free(back);
    }
    GtkTreeIter b2, parent, previous, child;
    ASSERT_TRUE(gtk_tree_model_get_iter_from_string(raw, &b2, "0:1:1"));
    ASSERT_TRUE(gtk_tree_model_iter_parent(raw, &parent, &b2));
    EXPECT_EQ(gtk_tree_model_iter_n_children(raw, &parent), 2);
    EXPECT_EQ(gtk_tree_model_iter_n_children(raw, nullptr), 3) << "top level";
    // iter_previous changes the iterator in place, so a copy is moved and b2 stays usable below.
    previous = b2;
    ASSERT_TRUE(gtk_tree_model_iter_previous(raw, &previous));
    EXPECT_FALSE(gtk_tree_model_iter_previous(raw, &previous)) << "b1 is the first child";
    EXPECT_FALSE(gtk_tree_model_iter_has_child(raw, &b2));
    EXPECT_FALSE(gtk_tree_model_iter_children(raw, &child, &b2));
    EXPECT_TRUE(gtk_tree_model_iter_nth_child(raw, &child, nullptr, 1));
    // A negative index must give no row, not an offset before the first.
    EXPECT_FALSE(gtk_tree_model_iter_nth_child(raw, &child, nullptr, -1));
}

}  // namespace
}  // namespace xyf
