#pragma once

// Full screen: what is hidden on the way in and brought back on the way out.
namespace xyf {

// The parts of the main window that full screen touches; the window implements it.
class FullScreenWindow {
public:
    virtual ~FullScreenWindow() = default;
    virtual bool IsMaximized() const = 0;
    virtual void Maximize() = 0;
    virtual void SetToolBarVisible(bool visible) = 0;
    virtual bool IsSideBarExpanded() const = 0;
    virtual void SetSideBarExpanded(bool expanded) = 0;
    virtual bool IsStatusBarVisible() const = 0;
    virtual void SetStatusBarVisible(bool visible) = 0;
    // The frame without title bar, and the tab bar's leave-full-screen button.
    virtual void SetFullScreenFlag(bool on) = 0;
    // Height + 1 then - 1, so the frame and every aligned bar are laid out anew.
    virtual void NudgeLayout() = 0;
};

enum class ShellKey { kOther, kF11, kEscape };

class FullScreenState {
public:
    bool On() const { return on_; }

    // The action behind F11, Esc, the toolbar's full-screen button and the tab bar's
    // leave-full-screen button.
    void Toggle(FullScreenWindow& window);

    // F11 and Esc both toggle (Esc in the normal mode enters full screen). True when the key
    // was used.
    bool HandleKey(ShellKey key, FullScreenWindow& window);

private:
    bool on_ = false;
    bool sideBarWasExpanded_ = false;
    bool statusBarWasVisible_ = true;
};

}  // namespace xyf
