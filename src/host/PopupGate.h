#pragma once
#include <cstddef>

namespace xyf {

// Said in the status bar when a page's window was not opened.
inline constexpr const char* kPopupBlockedText = "已阻止弹出窗口";

// What a page may open as a window (a tab) of its own, as browsers' pop-up blockers decide: only
// from a real press of a mouse button or key, one window per press, and only while the process
// has room for another tab. WebKit's user-gesture flag alone does not do: a script's clicks and
// window.open calls inside one click handler all carry it, so the presses are counted from the
// widget's own input events, which no page can make.
class PopupGate {
public:
    // Tabs one process may hold at once; a page's window beyond them is refused.
    static constexpr std::size_t kMaxTabsPerProcess = 20;

    struct Decision {
        bool open = false;
        bool tell = false;  // blocked, and not yet said since the last press
    };

    // A real button or key press reached the page: it may open one window.
    void Pressed();
    // A page asks for a new window; `userGesture` is WebKit's flag for the request, `openTabs`
    // how many tabs the process holds now.
    Decision Ask(bool userGesture, std::size_t openTabs, std::size_t maxTabs = kMaxTabsPerProcess);

private:
    bool pressUnused_ = false;
    bool told_ = false;
};

}  // namespace xyf
