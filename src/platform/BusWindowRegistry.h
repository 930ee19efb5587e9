#pragma once
#include "platform/Bus.h"
#include "platform/BusFrameCodec.h"

#include <cstdint>
#include <map>

namespace xyf {

// The hub's list of every live window on the bus: which connection owns it, its parent, and the
// generation that tells a window apart from an earlier one with the same id.
class BusWindowRegistry {
public:
    struct Entry {
        std::uint32_t gen = 0;
        std::uint32_t owner = 0;  // connection id; 0 = the hub's own process
        std::uint32_t parent = 0;
    };

    // wanted 0: an id from a range X11 never uses, never handed out twice. A wanted id is
    // refused while a live window has it, and in that range. Empty handle on refusal.
    WindowHandle Register(std::uint32_t wanted, std::uint32_t parent, std::uint32_t owner);
    // The live window a handle names (generation 0: whichever has the id), or nullptr.
    const Entry* Find(WindowHandle window) const;
    // Removes a window when that connection owns it and the generation matches.
    bool Unregister(WindowHandle window, std::uint32_t owner);
    void Erase(std::uint32_t id) { windows_.erase(id); }
    // Everything a connection owned goes with it.
    void DropOwner(std::uint32_t owner);
    WindowHandle Parent(std::uint32_t id) const;
    // The live window with this id when that connection owns it, else an empty handle.
    WindowHandle Owned(std::uint32_t owner, std::uint64_t id) const;

    // The reply to a client's call frame; what it creates or destroys belongs to that connection.
    // Unknown requests answer 0.
    BusFrame AnswerCall(const BusFrame& call, std::uint32_t connection, WindowHandle shellWindow);

private:
    // X11 ids have the top three bits clear.
    static constexpr std::uint32_t kFirstAllocatedId = 0x40000000;

    std::map<std::uint32_t, Entry> windows_;
    std::uint32_t nextAllocId_ = kFirstAllocatedId;
    std::uint32_t nextGen_ = 1;
};

}  // namespace xyf
