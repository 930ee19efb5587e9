/*
 * Gives RouteKey a key and a description of where the focus is, and compares the route it picks
 * with a table. The places are built first, several as a copy of an earlier one with a few fields
 * changed, so an edit to dialog, question or yes reaches the cases derived from it. A decision
 * also carries a number whose meaning depends on the route: the dialog's result for kModalResult,
 * the index of the button to focus for kFocusButton.
 */
#include "skin/DialogKeyRule.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

TEST(DialogKeyRule, WhereEachKeyGoes) {
    struct Case {
        const char* name;
        RuleKey key;
        KeyPlace place;
        KeyRoute route;
        int result;
    };
    KeyPlace dialog;  // focus on a child (edit box, check box, radio button) of the waiting dialog
    dialog.inModalWaitWindow = true;
    dialog.focusOnChild = true;
    KeyPlace question = dialog;
    // With this tag and no focused button, Enter answers 6 instead of 1; Esc stays 2.
    question.tag = 4;
    KeyPlace otherTag = dialog;
    otherTag.tag = 1;
    KeyPlace noFocus;  // no child has the focus
    noFocus.inModalWaitWindow = true;
    // Tag 4 is set to show that it has no effect without a focused child: Enter is left alone
    // instead of answering 6.
    noFocus.tag = 4;
    KeyPlace yes = question;  // a Yes/No message box, "是" focused
    yes.buttonCount = 2;
    yes.focusedButton = 0;
    yes.focusedButtonResult = 6;
    // Tag 4 is still set, inherited through yes from question, but Enter gives 7 here: a focused
    // button goes before the tag.
    KeyPlace no = yes;  // ... "否" focused
    no.focusedButton = 1;
    no.focusedButtonResult = 7;
    KeyPlace ok = dialog;  // one button, "确定"
    ok.buttonCount = 1;
    ok.focusedButton = 0;
    ok.focusedButtonResult = 1;
    KeyPlace main;
    main.mainWindowActive = true;
    KeyPlace textBox = main;
    textBox.focusInTextBox = true;
    KeyPlace page = main;
    page.focusInTabHostPage = true;
    KeyPlace pageUnderDialog;  // the main window with a dialog waiting over it
    pageUnderDialog.focusInTabHostPage = true;
    KeyPlace nested;  // a window opened inside another one's modal wait is not the waiting one
    // Differs from nested in its button fields alone, and that is enough for Enter to give 1 and
    // Esc 2.
    KeyPlace nestedBox = nested;  // ... a message box there: its buttons still answer
    nestedBox.buttonCount = 1;
    nestedBox.focusedButton = 0;
    nestedBox.focusedButtonResult = 1;

    // Focus moves wrap in both directions. With two buttons, next from 1 gives (1 + 1) % 2 = 0 and
    // previous from 0 gives 1; with one button the target is 0 again. In the rows for kLeave and
    // kWindowActions the last column is a filler 0.
    const Case cases[] = {
        {"Enter answers OK", RuleKey::kEnter, dialog, KeyRoute::kModalResult, 1},
        {"Esc answers Cancel", RuleKey::kEscape, dialog, KeyRoute::kModalResult, 2},
        {"other keys stay the focus widget's", RuleKey::kOther, dialog, KeyRoute::kLeave, 0},
        {"Space stays the focus widget's", RuleKey::kSpace, dialog, KeyRoute::kLeave, 0},
        {"tag 4: Enter answers Yes", RuleKey::kEnter, question, KeyRoute::kModalResult, 6},
        {"tag 4: Esc still Cancel", RuleKey::kEscape, question, KeyRoute::kModalResult, 2},
        {"another tag: OK", RuleKey::kEnter, otherTag, KeyRoute::kModalResult, 1},
        {"no focused child keeps Enter", RuleKey::kEnter, noFocus, KeyRoute::kLeave, 0},
        {"no focused child keeps Esc", RuleKey::kEscape, noFocus, KeyRoute::kLeave, 0},
        {"Enter presses the focused Yes", RuleKey::kEnter, yes, KeyRoute::kModalResult, 6},
        {"Enter presses the focused No", RuleKey::kEnter, no, KeyRoute::kModalResult, 7},
        {"Space presses the focused No", RuleKey::kSpace, no, KeyRoute::kModalResult, 7},
        {"Esc on a focused button: Cancel", RuleKey::kEscape, yes, KeyRoute::kModalResult, 2},
        {"next button", RuleKey::kNextButton, yes, KeyRoute::kFocusButton, 1},
        {"next button wraps", RuleKey::kNextButton, no, KeyRoute::kFocusButton, 0},
        {"previous button wraps", RuleKey::kPreviousButton, yes, KeyRoute::kFocusButton, 1},
        {"one button keeps the focus", RuleKey::kNextButton, ok, KeyRoute::kFocusButton, 0},
        {"Space presses OK", RuleKey::kSpace, ok, KeyRoute::kModalResult, 1},
        {"a letter on a button: nothing", RuleKey::kOther, ok, KeyRoute::kLeave, 0},
        {"main window: its actions", RuleKey::kEscape, main, KeyRoute::kWindowActions, 0},
        {"main window, any key", RuleKey::kOther, main, KeyRoute::kWindowActions, 0},
        {"a text box keeps Esc", RuleKey::kEscape, textBox, KeyRoute::kLeave, 0},
        {"F11 in a text box: full screen", RuleKey::kF11, textBox, KeyRoute::kWindowActions, 0},
        {"a tab host's page keeps Esc", RuleKey::kEscape, page, KeyRoute::kLeave, 0},
        {"a tab host's page keeps Enter", RuleKey::kEnter, page, KeyRoute::kLeave, 0},
        {"a tab host's page keeps a letter", RuleKey::kOther, page, KeyRoute::kLeave, 0},
        {"F11 in a tab host's page: the program's", RuleKey::kF11, page, KeyRoute::kWindowActions, 0},
        {"F11 with a dialog waiting: nothing", RuleKey::kF11, pageUnderDialog, KeyRoute::kLeave, 0},
        {"nested window: left alone", RuleKey::kEnter, nested, KeyRoute::kLeave, 0},
        {"nested message box: Enter presses its button", RuleKey::kEnter, nestedBox, KeyRoute::kModalResult, 1},
        {"nested message box: Esc cancels", RuleKey::kEscape, nestedBox, KeyRoute::kModalResult, 2},
    };
    for (const Case& c : cases) {
        const KeyDecision d = RouteKey(c.key, c.place);
        EXPECT_EQ(d.route, c.route) << c.name;
        // The number is compared just for the two routes that use it, so the filler zeros demand
        // nothing of RouteKey.
        if (c.route == KeyRoute::kModalResult || c.route == KeyRoute::kFocusButton) {
            EXPECT_EQ(d.result, c.result) << c.name;
        }
    }
}

}  // namespace
}  // namespace xyf
