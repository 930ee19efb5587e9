#pragma once
#include "platform/Prompter.h"
#include "shell/bars/TabBarLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

// Switching, closing, locking and protecting tabs, and their auto-refresh menus, over the
// shell's tab list. The list itself (one entry per registered host window, in order, with the
// active index) belongs to the protocol handler; the window connects the two through
// TabWindow. What only the main window knows about a tab (lock, protection, the refresh
// interval it last set) is kept here by host window.
namespace xyf {

inline constexpr const char* kProtectPasswordCaption = "请输入解除标签保护密码";
inline constexpr const char* kCloseLockedText = "是否要关闭已锁定的标签？";
inline constexpr long kMinRefreshInterval = 20;
// Seconds; the host's timer counts milliseconds in 32 bits.
inline constexpr long kMaxRefreshInterval = 2147483;

struct TabMarks {
    bool locked = false;
    std::string protectPassword;  // empty: not protected
    long refreshInterval = kMinRefreshInterval;  // what the host runs with (it starts at 20)
};

enum class RefreshCommand { kNow, kToggle, kInterval };

// Identifies a tab's host window for as long as the tab lives (window id and generation).
using TabKey = std::uint64_t;

// The main window's side of tab switching: the tab list, the host windows in Panel2, dialogs.
// Its message box asks before a locked tab closes.
class TabWindow : public Prompter {
public:
    virtual int TabCount() const = 0;
    virtual TabKey HostOf(int index) const = 0;
    virtual int ActiveIndex() const = 0;
    virtual void SetActiveIndex(int index) = 0;

    // TabPasswordDialog with the caption above; the typed text on OK, none on Cancel.
    virtual std::optional<std::string> AskPassword() = 0;
    // RefreshIntervalDialog pre-filled with `proposed`; the typed text on OK.
    virtual std::optional<std::string> AskRefreshInterval(const std::string& proposed) = 0;

    // The tab's Back/Forward states onto the toolbar, its progress onto the status bar.
    virtual void ShowTabState(int index) = 0;
    virtual void FreezeDrawing(bool frozen) = 0;
    virtual void HideHost(int index) = 0;
    // At (0, 0) of Panel2 with its size, on top, shown or hidden.
    virtual void PlaceHost(int index, bool show) = 0;
    // Out of the list; WM_CLOSE to its host.
    virtual void RemoveTab(int index) = 0;
    // An in-process tab on the home-site address.
    virtual void OpenHomeTab() = 0;
    virtual void RepaintTabBar() = 0;

    // Whether auto-refresh is on, as last known of the host (nothing waits on it).
    virtual bool AutoRefreshOn(int index) const = 0;
    // Posted: REFRESH_NOW, REFRESH_TOGGLE, or the interval in seconds.
    virtual void PostRefresh(int index, RefreshCommand command, long interval) = 0;
};

// Edit box text to interval: not a number gives 20, less than 20 gives 20.
long ParseRefreshInterval(const std::string& text);

enum class TabBarAction { kNone, kOpenTabMenu, kFullScreen };
enum class MouseButton { kLeft, kRight, kOther };

class TabFlow {
public:
    explicit TabFlow(TabWindow& window) : window_(window) {}

    TabBarState& Bar() { return bar_; }
    const TabBarState& Bar() const { return bar_; }
    int RememberedIndex() const { return remembered_; }
    bool IndexValid(int index) const { return index >= 0 && index < window_.TabCount(); }

    // After the protocol handler appended a tab and made it active. The tab that was active
    // before is hidden, so Panel2 shows one tab only.
    void TabRegistered(int previousActive);
    // A tab got a new host window in place of its old one: its marks go with it.
    void HostReplaced(TabKey previous, TabKey host);
    void Activate(int index);
    void Close(int index);
    // Panel2 got a new size: the active tab follows unless it is protected.
    void PanelResized();

    // Tab bar mouse, with the index the tab bar reported.
    TabBarAction MouseDown(int overIndex, MouseButton button, bool doubleClick);
    TabBarAction MouseUp(int pressedIndex);

    // Tab menu items, on the remembered index; nothing happens for an index no longer valid.
    void ToggleLock(int index);
    bool Locked(int index) const;
    void Protect(int index);
    bool Protected(int index) const;
    bool AutoRefreshChecked(int index);
    void ToggleAutoRefresh(int index);
    void AskAndSetRefreshInterval(int index);

    // Refresh drop-down of the toolbar, on the active tab.
    bool ActiveAutoRefreshChecked() { return AutoRefreshChecked(window_.ActiveIndex()); }
    void ToggleActiveAutoRefresh() { ToggleAutoRefresh(window_.ActiveIndex()); }
    // The interval goes to the tab that is active when OK is pressed.
    void AskAndSetActiveRefreshInterval();
    void RefreshAll();

private:
    int IndexOfHost(TabKey host) const;
    TabMarks* MarksAt(int index);
    const TabMarks* MarksAt(int index) const;
    void BarChanged();
    void SendInterval(int index, const std::string& typed);

    TabWindow& window_;
    TabBarState bar_;
    int remembered_ = -1;
    std::unordered_map<TabKey, TabMarks> marks_;
};

}  // namespace xyf
