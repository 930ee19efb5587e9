/*
 * Chooses between hiding, minimising and showing the window, and sorts tray presses by button,
 * time and the press before. Only TrayPresses keeps state.
 */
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

void TrayClick(TrayWindow& window) {
    // A shown window behind others is raised here, where ToggleShown would hide it.
    if (window.Shown() && window.Active()) GoToTray(window);
    else window.ShowWithTaskbarButton();
}

TrayPress TrayPresses::Press(unsigned button, bool doubleClick, std::uint32_t time, std::uint32_t doubleClickMs) {
    if (button == 1 && doubleClick) {
        // A third press right after it belongs to it too.
        clicked_ = true;
        clickTime_ = time;
        return TrayPress::kRestore;
    }
    if (button == 1) {
        // Unsigned difference: right across the wrap of the time stamps.
        if (clicked_ && time - clickTime_ <= doubleClickMs) {
            // With a 400 ms limit, presses at 1000 and 1150 give a click, then nothing; the double
            // press at 1150 restores. Clearing the flag lets a later single press count as a new
            // click.
            clicked_ = false;
            return TrayPress::kNone;
        }
        clicked_ = true;
        clickTime_ = time;
        return TrayPress::kClick;
    }
    if (button == 3 && !doubleClick) return TrayPress::kMenu;
    return TrayPress::kNone;
}

}  // namespace xyf
