#include "shell/tray/TrayFlow.h"

namespace xyf {

TrayAway GoToTray(TrayWindow& window) {
    if (!window.TrayIconShown()) {
        window.Minimize();
        return TrayAway::kMinimized;
    }
    window.HideWithoutTaskbarButton();
    return TrayAway::kHidden;
}

void MinimiseButton(bool miniToTray, TrayWindow& window) {
    if (miniToTray) GoToTray(window);
    else window.Minimize();
}

void ToggleShown(TrayWindow& window) {
    if (window.Shown()) GoToTray(window);
    else window.ShowWithTaskbarButton();
}

TrayPress TrayPressAction(unsigned button, bool doubleClick) {
    if (button == 1 && doubleClick) return TrayPress::kRestore;
    if (button == 3 && !doubleClick) return TrayPress::kMenu;
    return TrayPress::kNone;
}

}  // namespace xyf
