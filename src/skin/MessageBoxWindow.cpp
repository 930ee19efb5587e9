/*
 * Shows modal message boxes in a window that lives for one call. ShowMessageBox places it over the
 * owner if there is one, fills it and waits; on_show then closes the gap that an empty second line
 * would leave, so the content must be complete before ShowModal.
 */
#include "skin/MessageBoxWindow.h"

namespace xyf {

namespace {
// A plain pointer that does not keep the window alive; null makes boxes centre on the screen.
Gtk::Window* g_owner = nullptr;
}

void SetMessageBoxOwner(Gtk::Window* owner) { g_owner = owner; }
Gtk::Window* MessageBoxOwner() { return g_owner; }

MessageBoxWindow::MessageBoxWindow() : SkinnedWindow(true, 319, 112) {
    firstLine.set_xalign(0);
    secondLine.set_xalign(0);
    Client().put(firstLine, 48, 24);
    Client().put(secondLine, 48, 40);
    firstLine.show();
    secondLine.show();
}

void MessageBoxWindow::on_show() {
    if (!adjusted_ && secondLine.get_text().empty()) {
        // Without a second line the box is one line shorter; the buttons keep their distance
        // from the bottom edge.
        adjusted_ = true;
        int minimum = 0, natural = 0;
        // The natural height of the empty label is the height of one line, the amount by which the
        // box shrinks and the buttons rise.
        secondLine.get_preferred_height(minimum, natural);
        int h = natural;
        Client().set_size_request(-1, -1);
        for (OwnerDrawnBar* b : DialogButtons()) {
            int x = Client().child_property_x(*b), y = Client().child_property_y(*b);
            Client().move(*b, x, y - h);
        }
        FrameMetrics m = TheSkin().Metrics();
        SkinSize outer = DialogOuterSize(m, 319, 112 - h);
        Client().set_size_request(319, 112 - h);
        resize(outer.width, outer.height);
    }
    // Runs last, so the base class shows the window with its final size and button places.
    SkinnedWindow::on_show();
}

int ShowMessageBox(const std::string& caption, const std::string& text, const std::string& second, int kind) {
    MessageBoxWindow tip;
    if (g_owner) {
        tip.set_transient_for(*g_owner);
        tip.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    } else {
        tip.set_position(Gtk::WIN_POS_CENTER);
    }
    tip.set_title(caption);
    tip.firstLine.set_text(text);
    tip.secondLine.set_text(second);
    tip.AddDialogButtons(kind);
    // Follows AddDialogButtons, which supplies the buttons to focus.
    tip.FocusDialogButtons();
    tip.SetShowSeparator(true);
    tip.SetTag(kind);
    return tip.ShowModal();
}

}  // namespace xyf
