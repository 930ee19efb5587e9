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
    question.tag = 4;
    KeyPlace otherTag = dialog;
    otherTag.tag = 1;
    KeyPlace messageBox;  // no child takes the focus
    messageBox.inModalWaitWindow = true;
    messageBox.tag = 4;
    KeyPlace main;
    main.mainWindowActive = true;
    KeyPlace page = main;
    page.focusInTabHostPage = true;
    KeyPlace nested;  // a window opened inside another one's modal wait is not the waiting one

    const Case cases[] = {
        {"Enter answers OK", RuleKey::kEnter, dialog, KeyRoute::kModalResult, 1},
        {"Esc answers Cancel", RuleKey::kEscape, dialog, KeyRoute::kModalResult, 2},
        {"other keys stay the focus widget's", RuleKey::kOther, dialog, KeyRoute::kLeave, 0},
        {"tag 4: Enter answers Yes", RuleKey::kEnter, question, KeyRoute::kModalResult, 6},
        {"tag 4: Esc still Cancel", RuleKey::kEscape, question, KeyRoute::kModalResult, 2},
        {"another tag: OK", RuleKey::kEnter, otherTag, KeyRoute::kModalResult, 1},
        {"message box keeps Enter", RuleKey::kEnter, messageBox, KeyRoute::kLeave, 0},
        {"message box keeps Esc", RuleKey::kEscape, messageBox, KeyRoute::kLeave, 0},
        {"main window: its actions", RuleKey::kEscape, main, KeyRoute::kWindowActions, 0},
        {"main window, any key", RuleKey::kOther, main, KeyRoute::kWindowActions, 0},
        {"a tab host's page keeps Esc", RuleKey::kEscape, page, KeyRoute::kLeave, 0},
        {"a tab host's page keeps Enter", RuleKey::kEnter, page, KeyRoute::kLeave, 0},
        {"nested window: left alone", RuleKey::kEnter, nested, KeyRoute::kLeave, 0},
    };
    for (const Case& c : cases) {
        const KeyDecision d = RouteKey(c.key, c.place);
        EXPECT_EQ(d.route, c.route) << c.name;
        if (c.route == KeyRoute::kModalResult) {
            EXPECT_EQ(d.result, c.result) << c.name;
        }
    }
}

}  // namespace
}  // namespace xyf
