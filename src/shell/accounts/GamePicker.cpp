#include "shell/accounts/GamePicker.h"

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
    store_ = Gtk::TreeStore::create(TheColumns());
    tree_.set_model(store_);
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
            if (event->button == 1 && tree_.get_path_at_pos(static_cast<int>(event->x), static_cast<int>(event->y), path))
                PickSelected();
            return false;
        },
        false);
    signal_key_press_event().connect(
        [this](GdkEventKey* event) {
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

void GamePicker::Fill(const Glib::RefPtr<Gtk::TreeStore>& store, const std::vector<GamePickerRow>& rows) {
    const Columns& columns = TheColumns();
    store->clear();
    // A store finds the end of a list and a row's index by walking its siblings, so appending
    // thousands of siblings takes quadratic time. Rows go in parents first, each list from its
    // last row to its first, always at its front: every insert is then constant time.
    constexpr std::size_t kTop = static_cast<std::size_t>(-1);
    std::vector<std::size_t> parentOf(rows.size(), kTop);
    std::vector<std::vector<std::size_t>> children(rows.size());
    std::vector<std::size_t> top, open;  // open: the last row seen at each depth
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto depth = static_cast<std::size_t>(rows[i].depth);
        if (depth > open.size()) continue;  // cannot happen with rows in document order
        open.resize(depth);
        if (depth == 0) {
            top.push_back(i);
        } else {
            parentOf[i] = open.back();
            children[open.back()].push_back(i);
        }
        open.push_back(i);
    }
    std::vector<Gtk::TreeModel::iterator> placed(rows.size());
    std::vector<std::size_t> stack(top.begin(), top.end());  // the last pops first
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        Gtk::TreeModel::iterator it =
            parentOf[i] == kTop ? store->prepend() : store->prepend(placed[parentOf[i]]->children());
        (*it)[columns.caption] = rows[i].caption;
        (*it)[columns.location] = rows[i].location;
        (*it)[columns.folder] = rows[i].folder;
        placed[i] = it;
        stack.insert(stack.end(), children[i].begin(), children[i].end());
    }
}

void GamePicker::Drop(const std::vector<GamePickerRow>& rows, Gtk::Widget& anchor, int width) {
    // Unhooked while filling, so the view does not follow each of thousands of inserts.
    tree_.unset_model();
    Fill(store_, rows);
    tree_.set_model(store_);
    tree_.expand_all();
    if (Gtk::TreeModel::iterator first = store_->children().begin()) {
        tree_.get_selection()->select(first);
        tree_.set_cursor(store_->get_path(first));
        tree_.scroll_to_row(store_->get_path(first));
    }
    if (auto* owner = dynamic_cast<Gtk::Window*>(anchor.get_toplevel())) set_transient_for(*owner);
    int x = 0, y = 0;
    if (Glib::RefPtr<Gdk::Window> w = anchor.get_window()) w->get_origin(x, y);
    const Gtk::Allocation a = anchor.get_allocation();
    set_default_size(width, kPickerHeight);
    set_size_request(width, kPickerHeight);
    move(x + a.get_x(), y + a.get_y() + a.get_height());
    show_all();
    present();
    tree_.grab_focus();
}

void GamePicker::PickSelected() {
    Gtk::TreeModel::iterator it = tree_.get_selection()->get_selected();
    if (!it || (*it)[TheColumns().folder]) return;
    const Glib::ustring caption = (*it)[TheColumns().caption];
    const std::string location = (*it)[TheColumns().location];
    hide();
    if (onPick) onPick(caption, location);
}

}  // namespace xyf
