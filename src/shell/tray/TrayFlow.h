#pragma once

// Going to the notification area and coming back: the decisions, apart from the tray icon's
// widgets.
namespace xyf {

// The main window as the tray needs it.
class TrayWindow {
public:
    virtual ~TrayWindow() = default;
    // A notification area shows the tray icon, so a window hidden to it can come back.
    virtual bool TrayIconShown() const = 0;
    // Visible and not minimised.
    virtual bool Shown() const = 0;
    // Invisible, with no taskbar button.
    virtual void HideWithoutTaskbarButton() = 0;
    virtual void Minimize() = 0;
    // Visible, not minimised, its taskbar button back, in front.
    virtual void ShowWithTaskbarButton() = 0;
};

enum class TrayAway { kHidden, kMinimized };

// The one way the window goes to the tray (the close button with CloseToTray, the minimise
// button with MiniToTray, "显示/隐藏"): hidden without a taskbar button; minimised instead when no
// notification area shows the icon, so the window is never out of reach.
TrayAway GoToTray(TrayWindow& window);

// The minimise button.
void MinimiseButton(bool miniToTray, TrayWindow& window);

// "显示/隐藏": a shown window goes to the tray, any other comes back.
void ToggleShown(TrayWindow& window);

// What a pointer press on the tray icon does: a left double-click brings the window back, a
// right press opens the tray menu, anything else nothing.
enum class TrayPress { kNone, kRestore, kMenu };
TrayPress TrayPressAction(unsigned button, bool doubleClick);

}  // namespace xyf
