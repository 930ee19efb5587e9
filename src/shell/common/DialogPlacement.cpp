/*
 * Places dialogs and wires Enter to OK; the handler keeps `dialog` by reference, so the dialog
 * must still exist whenever the entry is activated.
 */
#include "shell/common/DialogPlacement.h"

#include "platform/Prompter.h"

namespace xyf {

void CentreDialogOn(SkinnedWindow& dialog, Gtk::Window* owner) {
    if (!owner) {
        dialog.set_position(Gtk::WIN_POS_CENTER);
        return;
    }
    dialog.set_transient_for(*owner);
    dialog.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
}

void EnterAnswersOk(SkinnedWindow& dialog, Gtk::Entry& entry) {
    entry.signal_activate().connect([&dialog] { dialog.SetModalResult(kResultOk); });
}

}  // namespace xyf
