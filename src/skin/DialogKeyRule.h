#pragma once

namespace xyf {

// Where a pressed key goes, decided before any widget sees it. In the skinned window that waits
// modally, Enter and Esc answer the window, wherever its focus is (an edit box, a check box,
// a radio button: none of them acts on the key). A window whose dialog buttons take the focus
// (the message box, the about dialog) is answered by its buttons, also when it waits inside
// another window's wait: Enter and Space press the focused one, Tab and the arrow keys move
// between them, Esc cancels. A window whose focus is on no child keeps its keys. Keys in a tab host's page belong to the page, except F11, which is
// the program's wherever the keyboard is. A text box keeps its Esc. Everything else the main
// window may offer to its own actions (full screen).
enum class RuleKey { kEnter, kEscape, kSpace, kNextButton, kPreviousButton, kF11, kOther };

struct KeyPlace {
    bool focusInTabHostPage = false;  // the focus is in the socket of a tab host's page
    bool focusInTextBox = false;      // the focus is in a text box of the shell
    bool inModalWaitWindow = false;   // the key came to the skinned window in the modal wait
    bool focusOnChild = false;        // that window's focus is on one of its children
    int focusedButton = -1;           // the dialog button with the focus of a window that waits for
                                      // an answer, counted from the left
    int buttonCount = 0;              // its dialog buttons
    int focusedButtonResult = 0;      // the result of the focused button
    int tag = 0;                      // that window's tag: 4 is a Yes/No question
    bool mainWindowActive = false;    // the key came to the main window, nothing waits modally
};

enum class KeyRoute {
    kLeave,          // the window's usual handling (its focus widget)
    kModalResult,    // the window's modal result becomes KeyDecision::result
    kFocusButton,    // the dialog button KeyDecision::result (counted from the left) takes the focus
    kWindowActions,  // offered to the main window's actions first
};

struct KeyDecision {
    KeyRoute route = KeyRoute::kLeave;
    int result = 0;
};

KeyDecision RouteKey(RuleKey key, const KeyPlace& place);

}  // namespace xyf
