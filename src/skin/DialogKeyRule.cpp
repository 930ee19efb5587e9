/*
 * Decides where a key goes from a snapshot of the focus, touching no widget itself. RouteKey tries
 * the places in a fixed order: tab page, focused button, modal window, main window. The first that
 * applies settles the key, and ButtonKey answers for the button case.
 */
#include "skin/DialogKeyRule.h"

#include "platform/Prompter.h"

namespace xyf {

namespace {
// The message box's tag is its button kind; kind 4 asks Yes/No.
constexpr int kYesNoTag = 4;

KeyDecision ButtonKey(RuleKey key, const KeyPlace& place) {
    const int n = place.buttonCount;
    switch (key) {
    case RuleKey::kEnter:
    case RuleKey::kSpace: return {KeyRoute::kModalResult, place.focusedButtonResult};
    case RuleKey::kEscape: return {KeyRoute::kModalResult, kResultCancel};
    case RuleKey::kNextButton: return {KeyRoute::kFocusButton, (place.focusedButton + 1) % n};
    // Adding n keeps the left side of % from going negative: with 3 buttons, button 0 gives (0 + 3
    // - 1) % 3 = 2.
    case RuleKey::kPreviousButton: return {KeyRoute::kFocusButton, (place.focusedButton + n - 1) % n};
    case RuleKey::kF11:
    case RuleKey::kOther: return {};
    }
    return {};
}
}  // namespace

KeyDecision RouteKey(RuleKey key, const KeyPlace& place) {
    if (place.focusInTabHostPage)
        return key == RuleKey::kF11 && place.mainWindowActive ? KeyDecision{KeyRoute::kWindowActions, 0}
                                                              : KeyDecision{};
    // This range check also ensures buttonCount is above 0, which the % in ButtonKey needs.
    if (place.focusedButton >= 0 && place.focusedButton < place.buttonCount) return ButtonKey(key, place);
    if (place.inModalWaitWindow) {
        if (!place.focusOnChild) return {};
        switch (key) {
        case RuleKey::kEnter: return {KeyRoute::kModalResult, place.tag == kYesNoTag ? kResultYes : kResultOk};
        case RuleKey::kEscape: return {KeyRoute::kModalResult, kResultCancel};
        default: return {};
        }
    }
    if (place.mainWindowActive) {
        if (place.focusInTextBox && key == RuleKey::kEscape) return {};
        return {KeyRoute::kWindowActions, 0};
    }
    return {};
}

}  // namespace xyf
