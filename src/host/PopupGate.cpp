#include "host/PopupGate.h"

namespace xyf {

void PopupGate::Pressed() {
    pressUnused_ = true;
    told_ = false;
}

PopupGate::Decision PopupGate::Ask(bool userGesture, std::size_t openTabs, std::size_t maxTabs) {
    Decision d;
    if (userGesture && pressUnused_ && openTabs < maxTabs) {
        pressUnused_ = false;
        d.open = true;
        return d;
    }
    // The press is spent by its first window even when that one was over the cap: a page cannot
    // wait for a tab to close and use an old click.
    if (userGesture) pressUnused_ = false;
    d.tell = !told_;
    told_ = true;
    return d;
}

}  // namespace xyf
