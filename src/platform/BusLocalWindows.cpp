/*
 * Keeps the windows of this process by id and runs messages on them. A handle matches when its
 * generation is 0 or equals the stored one, so a stale handle cannot reach a newer window with the
 * same id.
 */
#include "platform/BusLocalWindows.h"

#include "platform/Utf8.h"

#include "protocol/Messages.h"

#include <algorithm>

namespace xyf {

// An entry with the same id is replaced, and its text is lost.
void BusLocalWindows::Add(WindowHandle window, BusHandler handler) {
    windows_[window.id] = Window{window.gen, {}, std::make_shared<BusHandler>(std::move(handler))};
}

std::optional<std::uint32_t> BusLocalWindows::Remove(WindowHandle window) {
    auto it = windows_.find(window.id);
    if (it == windows_.end() || (window.gen && window.gen != it->second.gen)) return std::nullopt;
    std::uint32_t gen = it->second.gen;
    windows_.erase(it);
    return gen;
}

void BusLocalWindows::SetHandler(WindowHandle window, BusHandler handler) {
    auto it = windows_.find(window.id);
    if (it != windows_.end() && (!window.gen || window.gen == it->second.gen))
        it->second.handler = std::make_shared<BusHandler>(std::move(handler));
}

// If window 7 has generation 3, {7, 0} gives {7, 3} and {7, 2} gives an empty handle.
WindowHandle BusLocalWindows::Live(WindowHandle window) const {
    auto it = windows_.find(window.id);
    if (it == windows_.end() || (window.gen != 0 && window.gen != it->second.gen)) return {};
    return {window.id, it->second.gen};
}

std::int64_t BusLocalWindows::Deliver(BusMessage m, std::string* replyPayload) {
    auto it = windows_.find(m.target.id);
    if (it == windows_.end() || (m.target.gen != 0 && m.target.gen != it->second.gen)) return 0;
    m.target.gen = it->second.gen;
    if (m.msg == WM_GETTEXT) {
        // wParam counts a terminator, so 10 leaves 9 for the text; 0 leaves no room even for that.
        if (m.wParam == 0) return 0;
        const std::string_view text = Utf8Prefix(it->second.text, m.wParam - 1);
        const std::size_t n = text.size();
        if (replyPayload) *replyPayload = std::string(text);
        return static_cast<std::int64_t>(n);
    }
    // The handler may replace itself or end its window while it runs.
    std::shared_ptr<BusHandler> handler = it->second.handler;
    // The iterator must not be used after the handler has run, which may have removed the window.
    if (m.msg == WM_SETTEXT) it->second.text = m.payload;
    std::int64_t result = 0;
    try {
        if (handler && *handler) result = (*handler)(m);
    } catch (...) {
        result = 0;  // a handler's failure stays inside its process
    }
    return m.msg == WM_SETTEXT ? 1 : result;
}

}  // namespace xyf
