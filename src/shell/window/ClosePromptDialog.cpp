/*
 * Offers the three close actions as radio buttons of one group and hands back the choice and the
 * check box however the dialog ended; the ok field tells whether it was confirmed.
 */
#include "shell/window/ClosePromptDialog.h"

#include "shell/common/DialogPlacement.h"
#include "platform/Prompter.h"

namespace xyf {

ClosePromptDialog::ClosePromptDialog(long checkedAction) : SkinnedWindow(true, 278, 136) {
    set_title(kClosePromptCaption);
    Gtk::RadioButton::Group group = noAction_.get_group();
    for (int i = 0; i < 3; ++i) {
        actionButtons[i].set_group(group);
        actionButtons[i].set_label(kCloseActionCaptions[i]);
        // Rows are 24 pixels apart, with tops at 16, 40 and 64.
        Client().put(actionButtons[i], 24, 16 + 24 * i);
        actionButtons[i].show();
    }
    // A value that names no action checks none of the three: the hidden one holds the group.
    if (checkedAction >= 0 && checkedAction < 3) actionButtons[checkedAction].set_active(true);
    else noAction_.set_active(true);
    original_ = checkedAction;
    dontAskBox.set_label(kCloseDontAskCaption);
    Client().put(dontAskBox, 24, 104);
    dontAskBox.show();
    SetShowSeparator(true);
    AddDialogButtons(1);
}

ClosePromptAnswer ClosePromptDialog::Run(Gtk::Window* owner) {
    CentreDialogOn(*this, owner);
    ClosePromptAnswer a;
    a.ok = ShowModal() == kResultOk;
    // Stands when none of the three is checked: opened with 7 and nothing picked, the dialog
    // returns 7.
    a.action = original_;
    for (int i = 0; i < 3; ++i)
        if (actionButtons[i].get_active()) a.action = i;
    a.dontAskAgain = dontAskBox.get_active();
    return a;
}

}  // namespace xyf
