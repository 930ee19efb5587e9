#include "shell/tabs/TabPasswordDialog.h"

#include "shell/common/DialogPlacement.h"
#include "shell/tabs/TabFlow.h"
#include "platform/Prompter.h"

namespace xyf {

// Tall enough that the edit box stays clear of the separator over the dialog buttons.
TabPasswordDialog::TabPasswordDialog() : SkinnedWindow(true, 260, 96) {
    set_title(kProtectPasswordCaption);
    passwordBox.set_visibility(false);
    passwordBox.set_invisible_char('*');
    passwordBox.set_size_request(228, -1);
    Client().put(passwordBox, 16, 14);
    passwordBox.show();
    EnterAnswersOk(*this, passwordBox);
    SetShowSeparator(true);
    AddDialogButtons(1);
}

std::optional<std::string> TabPasswordDialog::Run(Gtk::Window* owner) {
    CentreDialogOn(*this, owner);
    passwordBox.grab_focus();
    if (ShowModal() != kResultOk) return std::nullopt;
    return std::string(passwordBox.get_text());
}

}  // namespace xyf
