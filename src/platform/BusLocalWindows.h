#pragma once
#include "platform/Bus.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace xyf {

// The windows of this process: their handlers and texts, and how a message is run on one.
class BusLocalWindows {
public:
    void Add(WindowHandle window, BusHandler handler);
    // The window's generation when it was there (generation 0 names whichever has the id).
    std::optional<std::uint32_t> Remove(WindowHandle window);
    void SetHandler(WindowHandle window, BusHandler handler);
    bool Has(std::uint32_t id) const { return windows_.count(id) != 0; }
    // The live window a handle names, with its current generation; empty when there is none.
    WindowHandle Live(WindowHandle window) const;

    // Runs a message on its target window. WM_GETTEXT is answered from the stored text (into
    // replyPayload) and WM_SETTEXT stores it before the handler sees it. A handler's exception
    // stays here and answers 0.
    std::int64_t Deliver(BusMessage m, std::string* replyPayload);

private:
    struct Window {
        std::uint32_t gen = 0;
        std::string text;
        std::shared_ptr<BusHandler> handler;
    };
    std::map<std::uint32_t, Window> windows_;
};

}  // namespace xyf
