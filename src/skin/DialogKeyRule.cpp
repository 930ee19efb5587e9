#include "skin/DialogKeyRule.h"

#include "platform/Prompter.h"

namespace xyf {

namespace {
// The message box's tag is its button kind; kind 4 asks Yes/No.
constexpr int kYesNoTag = 4;
}  // namespace

KeyDecision RouteKey(RuleKey key, const KeyPlace& place) {
    if (place.focusInTabHostPage) return {};
    if (place.inModalWaitWindow) {
        if (!place.focusOnChild) return {};
        switch (key) {
        case RuleKey::kEnter: return {KeyRoute::kModalResult, place.tag == kYesNoTag ? kResultYes : kResultOk};
        case RuleKey::kEscape: return {KeyRoute::kModalResult, kResultCancel};
        case RuleKey::kOther: return {};
        }
    }
    if (place.mainWindowActive) return {KeyRoute::kWindowActions, 0};
    return {};
}

}  // namespace xyf
