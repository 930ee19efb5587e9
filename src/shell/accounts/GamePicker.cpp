/*
 * Shows the game tree as an undecorated drop-down window and reports the chosen game through
 * onPick. The constructor wires widgets and signals once; each Drop then swaps in a new model,
 * places the window under its anchor and gives the tree the focus. Mouse clicks and row activation
 * both end in PickSelected, which ignores folders.
 */
#include "shell/accounts/GamePicker.h"

#include "shell/accounts/GamePickerModel.h"

#include <gdk/gdkkeysyms.h>

namespace xyf {

constexpr int kPickerHeight = 240;

const GamePicker::Columns& GamePicker::TheColumns() {
    static const Columns columns;
    return columns;
}

GamePicker::GamePicker() : Gtk::Window(Gtk::WINDOW_TOPLEVEL) {
    set_title("请选择游戏");
    set_decorated(false);
    set_skip_taskbar_hint(true);
    set_skip_pager_hint(true);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_DROPDOWN_MENU);
    set_resizable(false);
    // Modal over the modal dialog it drops from, or that dialog would take its input.
    set_modal(true);
    model_ = Fill({});
    tree_.set_model(model_);
    tree_.set_headers_visible(false);
    tree_.append_column("", TheColumns().caption);
    tree_.set_enable_search(false);
    scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    scroller_.set_shadow_type(Gtk::SHADOW_IN);
    scroller_.add(tree_);
    add(scroller_);
    tree_.signal_row_activated().connect([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { PickSelected(); });
    tree_.signal_button_release_event().connect(
        [this](GdkEventButton* event) {
            Gtk::TreeModel::Path path;
            // The position only tells whether the release was over a row; what gets picked is the
            // selection. Returning false leaves the event to the tree's own handling.
            if (event->button == 1 && tree_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path))
                PickSelected();
            return false;
        },
        false);
    signal_key_press_event().connect(
        [this](GdkEventKey* event) {
            // Other keys go on to the tree, so the arrows and Enter keep working.
            if (event->keyval != GDK_KEY_Escape) return false;
            hide();
            return true;
        },
        false);
    // Hidden as soon as another window is activated, its owner included.
    signal_focus_out_event().connect([this](GdkEventFocus*) {
        hide();
        return false;
    });
}

Glib::RefPtr<Gtk::TreeModel> GamePicker::Fill(std::vector<GamePickerRow> rows) {
    return MakeGamePickerModel(std::move(rows));
}

void GamePicker::Drop(std::vector<GamePickerRow> rows, Gtk::Widget& anchor, int width) {
    model_ = Fill(std::move(rows));
    tree_.set_model(model_);
    // A newly set model starts collapsed, so this has to follow set_model each time.
    tree_.expand_all();
    if (Gtk::TreeModel::iterator first = model_->children().begin()) {
        tree_.get_selection()->select(first);
        tree_.set_cursor(model_->get_path(first));
        tree_.scroll_to_row(model_->get_path(first));
    }
    if (auto* owner = dynamic_cast<Gtk::Window*>(anchor.get_toplevel())) set_transient_for(*owner);
    int x = 0, y = 0;
    // The allocation is relative to the anchor's GDK window, so that window's screen origin is
    // added. With an origin of 400,300 and an anchor at 80,12 that is 26 high, the picker opens at
    // 480,338.
    if (Glib::RefPtr<Gdk::Window> w = anchor.get_window()) w->get_origin(x, y);
    const Gtk::Allocation a = anchor.get_allocation();
    set_default_size(width, kPickerHeight);
    // A window that is not resizable takes its size from the request, not from the default size.
    set_size_request(width, kPickerHeight);
    move(x + a.get_x(), y + a.get_y() + a.get_height());
    show_all();
    present();
    tree_.grab_focus();
}

void GamePicker::PickSelected() {
    Gtk::TreeModel::iterator it = tree_.get_selection()->get_selected();
    if (!it || (*it)[TheColumns().folder]) return;
    // Copies, so they stay good even if the callback drops the picker again and replaces the
    // model.
    const Glib::ustring caption = (*it)[TheColumns().caption];
    const std::string location = (*it)[TheColumns().location];
    hide();
    if (onPick) onPick(caption, location);
}

}  // namespace xyf
