/*
 * Keeps the table of live windows, keyed by id, and answers clients' calls against it. AnswerCall
 * maps a call frame to the matching method and passes the connection it came in on as the owner,
 * so a client cannot destroy another connection's window.
 */
#include "platform/BusWindowRegistry.h"

#include <iterator>

namespace xyf {

WindowHandle BusWindowRegistry::Register(std::uint32_t wanted, std::uint32_t parent, std::uint32_t owner) {
    std::uint32_t id = wanted;
    if (id == 0) {
        // After 0xFFFFFFFF the counter wraps to 0 and stays there, so further requests are refused
        // rather than given a used id.
        if (nextAllocId_ == 0) return {};
        id = nextAllocId_++;
    } else if (id >= kFirstAllocatedId || windows_.count(id)) {
        return {};
    }
    std::uint32_t gen = nextGen_++;
    // Generation 0 is skipped because in a handle it matches any generation.
    if (nextGen_ == 0) nextGen_ = 1;
    windows_[id] = {gen, owner, parent};
    return {id, gen};
}

const BusWindowRegistry::Entry* BusWindowRegistry::Find(WindowHandle window) const {
    auto it = windows_.find(window.id);
    if (it == windows_.end() || (window.gen != 0 && window.gen != it->second.gen)) return nullptr;
    return &it->second;
}

bool BusWindowRegistry::Unregister(WindowHandle window, std::uint32_t owner) {
    auto it = windows_.find(window.id);
    if (it == windows_.end() || it->second.owner != owner || (window.gen != 0 && window.gen != it->second.gen))
        return false;
    windows_.erase(it);
    return true;
}

void BusWindowRegistry::DropOwner(std::uint32_t owner) {
    for (auto it = windows_.begin(); it != windows_.end();)
        it = it->second.owner == owner ? windows_.erase(it) : std::next(it);
}

WindowHandle BusWindowRegistry::Parent(std::uint32_t id) const {
    auto it = windows_.find(id);
    if (it == windows_.end()) return {};
    // No window is ever registered under id 0, so a window with parent 0 gets an empty handle, as
    // does one whose parent is gone.
    auto p = windows_.find(it->second.parent);
    if (p == windows_.end()) return {};
    return {p->first, p->second.gen};
}

WindowHandle BusWindowRegistry::Owned(std::uint32_t owner, std::uint64_t id) const {
    // Checked before the cast, which drops the high bits: 0x100000005 would otherwise name window
    // 5.
    if (id == 0 || id > 0xFFFFFFFFu) return {};
    auto it = windows_.find(static_cast<std::uint32_t>(id));
    if (it == windows_.end() || it->second.owner != owner) return {};
    return {it->first, it->second.gen};
}

BusFrame BusWindowRegistry::AnswerCall(const BusFrame& f, std::uint32_t connection, WindowHandle shellWindow) {
    BusFrame r;
    r.type = kFrameReply;
    r.seq = f.seq;
    auto answerHandle = [&r](WindowHandle h) {
        r.target = h.id;
        r.gen = h.gen;
        r.lParam = h ? 1 : 0;
    };
    switch (f.msg) {
    case kCallCreate:
        answerHandle(Register(f.target, static_cast<std::uint32_t>(f.wParam), connection));
        break;
    case kCallDestroy:
        r.lParam = Unregister({f.target, f.gen}, connection) ? 1 : 0;
        break;
    case kCallParent:
        answerHandle(Parent(f.target));
        break;
    case kCallShell:
        answerHandle(shellWindow);
        break;
    case kCallExists:
        r.lParam = Find({f.target, f.gen}) ? 1 : 0;
        break;
    // The reply still carries the call's sequence number, so the caller's wait can end.
    default:
        break;
    }
    return r;
}

}  // namespace xyf
