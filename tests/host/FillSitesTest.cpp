/*
 * Checks the choice between filling, asking and refusing, made from the saved logins and the sites
 * of a page's login forms, and the text that explains a refusal.
 */
#include "host/FillSites.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

using Step = FillDecision::Step;
const std::string kGame = "http://game.cn", kMirror = "https://login.game.cn", kEvil = "http://127.0.0.1:9000";

TEST(DecideFill, APasswordGoesOnlyToAFormOfItsSite) {
    struct Case {
        const char* what;
        std::vector<SavedLogin> logins;
        std::vector<std::string> forms;  // sites of the page's login forms, walk order
        FillDecision expected;
    };
    // The expected values are the step, the index into the saved logins, the site of the form and
    // the site of the login. A match beats asking, and asking beats refusing. Among several
    // matches the order of the forms decides: with kGame first in the forms, login 1 is picked
    // although login 0 matches the second form.
    const std::vector<Case> cases = {
        {"no login form yet", {{"pw", kGame}}, {}, {}},
        {"the form of its site", {{"pw", kGame}}, {kGame}, {Step::kFill, 0, "", ""}},
        {"a form of another site first, then one of its site", {{"pw", kGame}}, {kEvil, kGame}, {Step::kFill, 0, "", ""}},
        {"only another site's form", {{"pw", kGame}}, {kEvil}, {Step::kRefuse, 0, kEvil, kGame}},
        {"the first form in walk order picks between two sites", {{"pw1", kMirror}, {"pw2", kGame}}, {kGame, kMirror},
         {Step::kFill, 1, "", ""}},
        {"a password without a site is asked about", {{"pw", ""}}, {kEvil, kGame}, {Step::kAsk, 0, kEvil, ""}},
        {"a site's own password wins over asking", {{"old", ""}, {"pw", kGame}}, {kGame}, {Step::kFill, 1, "", ""}},
        {"asking wins over refusing", {{"pw", kMirror}, {"old", ""}}, {kEvil}, {Step::kAsk, 1, kEvil, ""}},
        {"an empty password is no password", {{"", kGame}, {"", ""}}, {kGame}, {}},
        {"nothing saved", {}, {kGame}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecideFill(c.logins, c.forms), c.expected) << c.what;
}

TEST(DecideFill, TheRefusalNamesBothSites) {
    const std::string text = RefusedFillText(kEvil, kGame);
    EXPECT_NE(text.find(kEvil), std::string::npos);
    EXPECT_NE(text.find(kGame), std::string::npos);
    // The site of the page has to come before the site the password belongs to, so the two
    // arguments must not be swapped.
    EXPECT_LT(text.find(kEvil), text.find(kGame));
}

}  // namespace
}  // namespace xyf
