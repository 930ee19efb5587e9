/*
 * Implements GTK's tree model interface over a GamePickerOutline, so a tree view reads the rows
 * without a store. Rows go by number, and kTop means both the level above the top rows and "no
 * such row". The navigation callbacks turn an iterator into a row number, ask the outline for a
 * neighbour and let Point write the answer back. The outline is set once, right after the object
 * is made, and row numbers hold for as long as the model lives.
 */
#include "shell/accounts/GamePickerModel.h"

#include "catalogue/GamePickerOutline.h"

#include <gtk/gtk.h>

namespace xyf {
namespace {

// Must keep the order in which GamePicker::Columns adds its columns, since the picker reads values
// by those indices. kColumns is the count.
enum Column { kCaption, kLocation, kFolder, kColumns };

// GObject allocates this as plain memory and runs no C++ constructors, hence the raw pointer,
// which the model owns. The parent must stay the first member for the casts to work.
struct PickerModel {
    GObject parent;
    GamePickerOutline* outline;
    gint stamp;
};

struct PickerModelClass {
    GObjectClass parent;
};

void PickerModelInterface(GtkTreeModelIface* iface);

// The macro expects picker_model_init and picker_model_class_init under exactly these names and
// defines picker_model_get_type.
G_DEFINE_TYPE_WITH_CODE(PickerModel, picker_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, PickerModelInterface))

PickerModel* Self(GtkTreeModel* model) { return reinterpret_cast<PickerModel*>(model); }
const GamePickerOutline& Outline(GtkTreeModel* model) { return *Self(model)->outline; }

// An iterator holds its row's index in user_data; an invalid one holds none.
std::uint32_t RowOf(GtkTreeIter* iter) {
    return static_cast<std::uint32_t>(GPOINTER_TO_UINT(iter->user_data));
}

// Turns a row number into what GTK expects back: a filled iterator and TRUE, or an invalid one and
// FALSE for kTop. Stamp 0 never equals a model's own stamp, which is always odd.
gboolean Point(GtkTreeModel* model, GtkTreeIter* iter, std::uint32_t row) {
    if (row == GamePickerOutline::kTop) {
        iter->stamp = 0;
        return FALSE;
    }
    iter->stamp = Self(model)->stamp;
    iter->user_data = GUINT_TO_POINTER(row);
    iter->user_data2 = nullptr;
    iter->user_data3 = nullptr;
    return TRUE;
}

// The row under `parent`, or the top level for a null parent.
std::uint32_t Under(GtkTreeIter* parent) { return parent ? RowOf(parent) : GamePickerOutline::kTop; }

// An iterator is just a row number and the rows do not change, so it stays valid as long as the
// model.
GtkTreeModelFlags GetFlags(GtkTreeModel*) { return GTK_TREE_MODEL_ITERS_PERSIST; }
gint GetNColumns(GtkTreeModel*) { return kColumns; }
GType GetColumnType(GtkTreeModel*, gint column) { return column == kFolder ? G_TYPE_BOOLEAN : G_TYPE_STRING; }

// Walks down from the top level, one index per step: path 2:0 takes the third top row, then its
// first child. An empty path gives no row.
gboolean GetIter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) {
    gint depth = 0;
    const gint* indices = gtk_tree_path_get_indices_with_depth(path, &depth);
    std::uint32_t row = GamePickerOutline::kTop;
    for (gint i = 0; i < depth; ++i) {
        if (indices[i] < 0) return Point(model, iter, GamePickerOutline::kTop);
        row = Outline(model).Child(row, static_cast<std::uint32_t>(indices[i]));
        // Without this stop a missing row would read as the top level: with no row 9, path 9:0
        // would find the first top row.
        if (row == GamePickerOutline::kTop) break;
    }
    return Point(model, iter, depth > 0 ? row : GamePickerOutline::kTop);
}

// Climbs from the row to the top and prepends each index: the first child of the third top row
// adds 0, then 2, giving 2:0.
GtkTreePath* GetPath(GtkTreeModel* model, GtkTreeIter* iter) {
    GtkTreePath* path = gtk_tree_path_new();
    for (std::uint32_t row = RowOf(iter); row != GamePickerOutline::kTop; row = Outline(model).Parent(row))
        gtk_tree_path_prepend_index(path, static_cast<gint>(Outline(model).IndexAmongSiblings(row)));
    return path;
}

// The value arrives uninitialised, so each branch sets its type first; the type must agree with
// GetColumnType.
void GetValue(GtkTreeModel* model, GtkTreeIter* iter, gint column, GValue* value) {
    const GamePickerRow& row = Outline(model).Row(RowOf(iter));
    if (column == kFolder) {
        g_value_init(value, G_TYPE_BOOLEAN);
        g_value_set_boolean(value, row.folder);
        return;
    }
    g_value_init(value, G_TYPE_STRING);
    g_value_set_string(value, column == kCaption ? row.caption.c_str() : row.location.c_str());
}

gboolean IterNext(GtkTreeModel* model, GtkTreeIter* iter) {
    return Point(model, iter, Outline(model).Sibling(RowOf(iter), +1));
}

gboolean IterPrevious(GtkTreeModel* model, GtkTreeIter* iter) {
    return Point(model, iter, Outline(model).Sibling(RowOf(iter), -1));
}

gboolean IterChildren(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) {
    return Point(model, iter, Outline(model).Child(Under(parent), 0));
}

gboolean IterHasChild(GtkTreeModel* model, GtkTreeIter* iter) { return Outline(model).ChildCount(RowOf(iter)) > 0; }

// GTK passes a null iterator here to ask for the number of top rows, hence Under.
gint IterNChildren(GtkTreeModel* model, GtkTreeIter* iter) {
    return static_cast<gint>(Outline(model).ChildCount(Under(iter)));
}

gboolean IterNthChild(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
    // Cast to unsigned, -1 would become index 4294967295.
    if (n < 0) return Point(model, iter, GamePickerOutline::kTop);
    return Point(model, iter, Outline(model).Child(Under(parent), static_cast<std::uint32_t>(n)));
}

gboolean IterParent(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* child) {
    return Point(model, iter, Outline(model).Parent(RowOf(child)));
}

void PickerModelInterface(GtkTreeModelIface* iface) {
    iface->get_flags = GetFlags;
    iface->get_n_columns = GetNColumns;
    iface->get_column_type = GetColumnType;
    iface->get_iter = GetIter;
    iface->get_path = GetPath;
    iface->get_value = GetValue;
    iface->iter_next = IterNext;
    iface->iter_previous = IterPrevious;
    iface->iter_children = IterChildren;
    iface->iter_has_child = IterHasChild;
    iface->iter_n_children = IterNChildren;
    iface->iter_nth_child = IterNthChild;
    iface->iter_parent = IterParent;
}

void picker_model_init(PickerModel* self) {
    // Stays null until MakeGamePickerModel sets it; the callbacks need it, so the model must not
    // be used before.
    self->outline = nullptr;
    // Iterators of one model are never taken for another's.
    self->stamp = static_cast<gint>(g_random_int() | 1u);
}

void PickerModelFinalize(GObject* object) {
    delete reinterpret_cast<PickerModel*>(object)->outline;
    // Comes last, as the parent's finalize ends the object's life.
    G_OBJECT_CLASS(picker_model_parent_class)->finalize(object);
}

void picker_model_class_init(PickerModelClass* klass) { G_OBJECT_CLASS(klass)->finalize = PickerModelFinalize; }

}  // namespace

Glib::RefPtr<Gtk::TreeModel> MakeGamePickerModel(std::vector<GamePickerRow> rows) {
    auto* model = static_cast<PickerModel*>(g_object_new(picker_model_get_type(), nullptr));
    model->outline = new GamePickerOutline(std::move(rows));
    // False means no extra reference is taken: the RefPtr takes over the one from g_object_new,
    // and its last release deletes the outline too.
    return Glib::wrap(GTK_TREE_MODEL(model), false);
}

}  // namespace xyf
