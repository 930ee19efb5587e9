/*
 * Switches the main window in and out of full screen, remembering on the way in how the side bar
 * and status bar stood so that the way out restores just that.
 */
#include "shell/bars/FullScreenState.h"

namespace xyf {

void FullScreenState::Toggle(FullScreenWindow& window) {
    on_ = !on_;
    window.SetFullScreenFlag(on_);
    if (on_) {
        if (!window.IsMaximized()) window.Maximize();
        window.SetToolBarVisible(false);
        // Read before the collapse below, which would otherwise make it false every time.
        sideBarWasExpanded_ = window.IsSideBarExpanded();
        if (sideBarWasExpanded_) window.SetSideBarExpanded(false);
        statusBarWasVisible_ = window.IsStatusBarVisible();
        window.SetStatusBarVisible(false);
    } else {
        window.SetToolBarVisible(true);
        window.SetStatusBarVisible(statusBarWasVisible_);
        if (sideBarWasExpanded_) window.SetSideBarExpanded(true);
    }
    window.NudgeLayout();
}

bool FullScreenState::HandleKey(ShellKey key, FullScreenWindow& window) {
    if (key != ShellKey::kF11 && key != ShellKey::kEscape) return false;
    Toggle(window);
    return true;
}

}  // namespace xyf
