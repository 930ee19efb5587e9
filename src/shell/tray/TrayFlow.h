#pragma once
#include <cstdint>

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
    // The active window on screen: the one that has the keyboard.
    virtual bool Active() const = 0;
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

// A single left click on the tray icon: the window that is shown and active goes to the tray,
// any other comes back in front, as desktop tray icons do.
void TrayClick(TrayWindow& window);

// What a pointer press on the tray icon does: a single left click shows or hides the window, a
// left double-click brings it back, a right press opens the tray menu, anything else nothing.
enum class TrayPress { kNone, kClick, kRestore, kMenu };

// Tells the presses apart. The second press of a double-click arrives as a single press before
// the double one: it is no click of its own, the double press after it decides.
class TrayPresses {
public:
    // time: the press's time stamp (ms); doubleClickMs: the desktop's double-click time.
    TrayPress Press(unsigned button, bool doubleClick, std::uint32_t time, std::uint32_t doubleClickMs);

private:
    bool clicked_ = false;
    std::uint32_t clickTime_ = 0;
};

}  // namespace xyf
