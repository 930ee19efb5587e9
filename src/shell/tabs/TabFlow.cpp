/*
 * Carries out tab switching, closing and protection on the list behind TabWindow, and keeps each
 * tab's marks by host key. Indexes shift when tabs come and go, also while a dialog is open, so
 * methods that ask about a given tab note its key first and look its index up again afterwards.
 * Switching and closing finish by updating the bar's buttons from the current count and active
 * index.
 */
#include "shell/tabs/TabFlow.h"

#include "settings/IniFile.h"

#include <algorithm>

namespace xyf {

// "5" gives 20, "60" gives 60 and "9999999" gives 2147483, which times 1000 still fits a signed
// 32-bit integer.
long ParseRefreshInterval(const std::string& text) {
    std::optional<long> n = ParseIniInteger(text);
    if (!n) return kMinRefreshInterval;
    return std::clamp(*n, kMinRefreshInterval, kMaxRefreshInterval);
}

int TabFlow::IndexOfHost(TabKey host) const {
    for (int i = 0; i < window_.TabCount(); ++i)
        if (window_.HostOf(i) == host) return i;
    return -1;
}

// Creates default marks on first use, so a valid index never gives null here and Activate and
// Close can dereference the result. The const overload adds nothing and gives null for a tab
// without marks.
TabMarks* TabFlow::MarksAt(int index) {
    if (!IndexValid(index)) return nullptr;
    return &marks_[window_.HostOf(index)];
}

const TabMarks* TabFlow::MarksAt(int index) const {
    if (!IndexValid(index)) return nullptr;
    auto it = marks_.find(window_.HostOf(index));
    return it == marks_.end() ? nullptr : &it->second;
}

void TabFlow::BarChanged() {
    UpdateTabBarButtons(bar_, window_.TabCount(), window_.ActiveIndex());
    window_.RepaintTabBar();
}

void TabFlow::TabRegistered(int previousActive) {
    const int active = window_.ActiveIndex();
    if (IndexValid(previousActive) && previousActive != active) window_.HideHost(previousActive);
    if (IndexValid(active)) window_.PlaceHost(active, true);
    BarChanged();
}

void TabFlow::HostReplaced(TabKey previous, TabKey host) {
    auto it = marks_.find(previous);
    if (it == marks_.end()) return;
    // Moved out before the erase, which destroys the entry; inserting under the new key comes
    // last, so equal keys work too.
    TabMarks marks = std::move(it->second);
    marks_.erase(it);
    marks_[host] = std::move(marks);
}

void TabFlow::Activate(int index) {
    const int count = window_.TabCount();
    if (count == 0) return;
    // Wraps at both ends: with three tabs, -1 becomes 2 and 3 becomes 0. The previous and next
    // buttons rely on this and pass the active index plus or minus one unchecked.
    if (index < 0) index = count - 1;
    if (index >= count) index = 0;

    bool show = true;
    if (!MarksAt(index)->protectPassword.empty()) {
        show = false;
        const TabKey host = window_.HostOf(index);
        std::optional<std::string> typed = window_.AskPassword();
        // The dialog is modal but host messages go on: find the tab again by its window.
        index = IndexOfHost(host);
        if (index < 0) return;
        // Looked up only after the dialog, since the entry may have been erased or moved while it
        // was open. A wrong or cancelled password still switches to the tab, but its host is
        // placed hidden and the password stays; the right one removes the protection for good.
        TabMarks& m = marks_[host];
        if (typed && *typed == m.protectPassword) {
            m.protectPassword.clear();
            show = true;
        }
    }

    window_.ShowTabState(index);
    window_.FreezeDrawing(true);
    try {
        // Hiding comes before placing: when the tab is already the active one, the other order
        // would leave it hidden.
        const int active = window_.ActiveIndex();
        if (IndexValid(active)) window_.HideHost(active);
        window_.PlaceHost(index, show);
    } catch (...) {
        // Without this an exception would leave the window's drawing frozen.
        window_.FreezeDrawing(false);
        throw;
    }
    window_.FreezeDrawing(false);
    // Set only now, because the lines above need the old active index to hide its host.
    window_.SetActiveIndex(index);
    BarChanged();
}

void TabFlow::Close(int index) {
    if (!IndexValid(index)) return;
    const TabKey host = window_.HostOf(index);
    if (MarksAt(index)->locked) {
        if (window_.ShowMessageBox(kCloseLockedText, kCaptionConfirm, MessageButtons::YesNo) != kResultYes) return;
        // The question ran as a dialog, so the tab may have moved or gone.
        index = IndexOfHost(host);
        if (index < 0) return;
    }
    if (index == window_.ActiveIndex()) {
        // Moves to the left neighbour; tab 0 wraps to the last one, and a sole tab activates
        // itself. A protected neighbour asks for its password here, so the index is looked up
        // again.
        Activate(index - 1);
        index = IndexOfHost(host);
        if (index < 0) return;
    }
    const int active = window_.ActiveIndex();
    // Tabs behind the removed one move down by one: closing tab 1 while tab 3 is active makes the
    // active index 2.
    if (index < active) window_.SetActiveIndex(active - 1);
    window_.RemoveTab(index);
    marks_.erase(host);
    // An empty list has no active tab until the new home tab registers.
    if (window_.TabCount() == 0) window_.SetActiveIndex(-1);
    UpdateTabBarButtons(bar_, window_.TabCount(), window_.ActiveIndex());
    if (window_.TabCount() > 0) window_.RepaintTabBar();
    else window_.OpenHomeTab();
}

void TabFlow::PanelResized() {
    const int active = window_.ActiveIndex();
    const TabMarks* m = MarksAt(active);
    // Placing with true would show the page that protection hides.
    if (!IndexValid(active) || (m && !m->protectPassword.empty())) return;
    window_.PlaceHost(active, true);
}

TabBarAction TabFlow::MouseDown(int overIndex, MouseButton button, bool doubleClick) {
    if (overIndex < 0) return TabBarAction::kNone;
    if (button == MouseButton::kLeft) {
        if (doubleClick) Close(overIndex);
        else Activate(overIndex);
        return TabBarAction::kNone;
    }
    if (button == MouseButton::kRight) {
        // The menu's items act later, when the pointer may be elsewhere, so the index is kept for
        // them.
        remembered_ = overIndex;
        return TabBarAction::kOpenTabMenu;
    }
    return TabBarAction::kNone;
}

// The bar's own buttons act on release, by the button first pressed. With no tabs the active index
// is -1, which Close ignores, and Activate returns on the empty list.
TabBarAction TabFlow::MouseUp(int pressedIndex) {
    switch (pressedIndex) {
    case TabBarButtonHitIndex(kCloseTabButton):
        Close(window_.ActiveIndex());
        return TabBarAction::kNone;
    case TabBarButtonHitIndex(kPreviousTabButton):
        Activate(window_.ActiveIndex() - 1);
        return TabBarAction::kNone;
    case TabBarButtonHitIndex(kNextTabButton):
        Activate(window_.ActiveIndex() + 1);
        return TabBarAction::kNone;
    case TabBarButtonHitIndex(kExitFullScreenButton):
        return TabBarAction::kFullScreen;
    default:
        return TabBarAction::kNone;
    }
}

void TabFlow::ToggleLock(int index) {
    TabMarks* m = MarksAt(index);
    if (!m) return;
    m->locked = !m->locked;
    window_.RepaintTabBar();
}

bool TabFlow::Locked(int index) const {
    const TabMarks* m = MarksAt(index);
    return m && m->locked;
}

void TabFlow::Protect(int index) {
    if (!IndexValid(index)) return;
    const TabKey host = window_.HostOf(index);
    std::optional<std::string> typed = window_.AskPassword();
    index = IndexOfHost(host);
    // Cancel, or a tab that closed during the dialog, changes nothing.
    if (!typed || index < 0) return;
    // An empty text is stored too: the tab is then hidden but not protected.
    marks_[host].protectPassword = *typed;
    window_.HideHost(index);
}

bool TabFlow::Protected(int index) const {
    const TabMarks* m = MarksAt(index);
    return m && !m->protectPassword.empty();
}

bool TabFlow::AutoRefreshChecked(int index) {
    if (!IndexValid(index)) return false;
    return window_.AutoRefreshOn(index);
}

void TabFlow::ToggleAutoRefresh(int index) {
    if (IndexValid(index)) window_.PostRefresh(index, RefreshCommand::kToggle, 0);
}

void TabFlow::SendInterval(int index, const std::string& typed) {
    // An index of -1, from a tab that closed during the dialog, ends here.
    TabMarks* m = MarksAt(index);
    if (!m) return;
    // The limited value is stored as well as posted, so the next dialog proposes what the host was
    // sent.
    m->refreshInterval = ParseRefreshInterval(typed);
    window_.PostRefresh(index, RefreshCommand::kInterval, m->refreshInterval);
}

void TabFlow::AskAndSetRefreshInterval(int index) {
    TabMarks* m = MarksAt(index);
    if (!m) return;
    const TabKey host = window_.HostOf(index);
    // Only the shell ever changes a host's interval, so the last one it sent is the current one.
    std::optional<std::string> typed = window_.AskRefreshInterval(std::to_string(m->refreshInterval));
    if (typed) SendInterval(IndexOfHost(host), *typed);
}

void TabFlow::AskAndSetActiveRefreshInterval() {
    TabMarks* m = MarksAt(window_.ActiveIndex());
    if (!m) return;
    // The marks are read before the dialog opens and not used after it, when they may be gone.
    std::optional<std::string> typed = window_.AskRefreshInterval(std::to_string(m->refreshInterval));
    if (typed) SendInterval(window_.ActiveIndex(), *typed);
}

void TabFlow::RefreshAll() {
    for (int i = 0; i < window_.TabCount(); ++i) window_.PostRefresh(i, RefreshCommand::kNow, 0);
}

}  // namespace xyf
