/*
 * Shows modal message boxes, building a fresh window on the stack for each call. Texts and buttons
 * go in before ShowModal, because on_show looks at the second line and moves the buttons when it
 * shrinks the box. SkinPrompter routes the Prompter interface to the same function.
 */
#include "skin/MessageBox.h"

namespace xyf {

namespace {
// Borrowed, not owned: it has to be reset before the window it points to is destroyed.
Gtk::Window* g_owner = nullptr;
}

void SetMessageBoxOwner(Gtk::Window* owner) { g_owner = owner; }
Gtk::Window* MessageBoxOwner() { return g_owner; }

TfrmTip::TfrmTip() : TSkinForm(true, 319, 112) {
    Label1.set_xalign(0);
    Label2.set_xalign(0);
    Client().put(Label1, 48, 24);
    Client().put(Label2, 48, 40);
    Label1.show();
    Label2.show();
}

void TfrmTip::on_show() {
    // The flag keeps a second show from moving the buttons up again.
    if (!adjusted_ && Label2.get_text().empty()) {
        // Without a second line the box is one line shorter; the buttons keep their distance
        // from the bottom edge.
        adjusted_ = true;
        int minimum = 0, natural = 0;
        Label2.get_preferred_height(minimum, natural);
        int h = natural;
        Client().set_size_request(-1, -1);
        for (TEControl* b : DialogButtons()) {
            int x = Client().child_property_x(*b), y = Client().child_property_y(*b);
            Client().move(*b, x, y - h);
        }
        FrameMetrics m = TheSkin().Metrics();
        SkinSize outer = DialogOuterSize(m, 319, 112 - h);
        Client().set_size_request(319, 112 - h);
        resize(outer.width, outer.height);
    }
    TSkinForm::on_show();
}

int ShowMessageBox(const std::string& caption, const std::string& text, const std::string& second, int kind) {
    TfrmTip tip;
    if (g_owner) {
        tip.set_transient_for(*g_owner);
        tip.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    } else {
        tip.set_position(Gtk::WIN_POS_CENTER);
    }
    tip.set_title(caption);
    tip.Label1.set_text(text);
    tip.Label2.set_text(second);
    tip.AddDialogButtons(kind);
    tip.SetShowSeparator(true);
    tip.SetTag(kind);
    return tip.ShowModal();
}

int SkinPrompter::ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) {
    int kind = buttons == MessageButtons::YesNo ? 4 : buttons == MessageButtons::OkCancel ? 1 : 0;
    // The qualifier is needed because the member function hides the free one. Text and caption
    // also swap places between the two.
    return xyf::ShowMessageBox(caption, text, "", kind);
}

}  // namespace xyf
