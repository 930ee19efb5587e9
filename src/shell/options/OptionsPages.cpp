/*
 * Moves option values between the settings, the autostart entry and the plain structs the dialog
 * works with, so that reading and applying need no widgets.
 */
#include "shell/options/OptionsPages.h"

namespace xyf {

// Picks the index into the two tree images: only an unselected account row gives 1; the general
// row, and the account row while selected, give 0.
int OptionsTreeImage(OptionsPage row, bool selected) {
    return row == OptionsPage::kAccounts && !selected ? 1 : 0;
}

GeneralOptions ReadGeneralOptions(const Settings& settings, const AutostartEntry& autostart) {
    GeneralOptions g;
    g.askClose = settings.AskClose();
    g.checkUpdate = settings.CheckUpdate();
    g.closeToTray = settings.CloseToTray();
    g.miniToTray = settings.MiniToTray();
    g.relogin = settings.Relogin();
    g.autostart = autostart.IsOn();
    return g;
}

AccountOptions ReadAccountOptions(const Settings& settings) {
    AccountOptions a;
    a.saveForm = settings.SaveForm();
    a.fillForm = settings.FillForm();
    return a;
}

// An empty optional stands for a page that was not filled, and its settings are not written.
void ApplyOptions(Settings& settings, AutostartEntry& autostart, const std::optional<GeneralOptions>& general,
                  const std::optional<AccountOptions>& accounts) {
    if (general) {
        settings.SetMiniToTray(general->miniToTray);
        settings.SetCloseToTray(general->closeToTray);
        settings.SetCheckUpdate(general->checkUpdate);
        settings.SetAskClose(general->askClose);
        settings.SetRelogin(general->relogin);
        // Autostart lives in its own entry and not in the settings, so it is switched on or off
        // explicitly.
        if (general->autostart)
            autostart.TurnOn();
        else
            autostart.TurnOff();
    }
    if (accounts) {
        settings.SetSaveForm(accounts->saveForm);
        settings.SetFillForm(accounts->fillForm);
    }
}

}  // namespace xyf
