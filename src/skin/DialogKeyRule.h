#pragma once

namespace xyf {

// Where a pressed key goes, decided before any widget sees it. In the skinned window that waits
// modally, Enter and Esc answer the window, wherever its focus is (an edit box, a check box,
// a radio button: none of them acts on the key); a window whose focus is on no child (the message
// box, which holds only labels and skinned buttons) keeps its keys. Keys in a tab host's page
// belong to the page. Everything else the main window may offer to its own actions (full screen).
enum class RuleKey { kEnter, kEscape, kOther };

struct KeyPlace {
    bool focusInTabHostPage = false;  // the focus is in the socket of a tab host's page
    bool inModalWaitWindow = false;   // the key came to the skinned window in the modal wait
    bool focusOnChild = false;        // that window's focus is on one of its children
    int tag = 0;                      // that window's tag: 4 is a Yes/No question
    bool mainWindowActive = false;    // the key came to the main window, nothing waits modally
};

enum class KeyRoute {
    kLeave,          // the window's usual handling (its focus widget)
    kModalResult,    // the window's modal result becomes KeyDecision::result
    kWindowActions,  // offered to the main window's actions first
};

struct KeyDecision {
    KeyRoute route = KeyRoute::kLeave;
    int result = 0;
};

KeyDecision RouteKey(RuleKey key, const KeyPlace& place);

}  // namespace xyf
