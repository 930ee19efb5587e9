/*
 * Exercises the walks over a page's input fields that capture a typed login, write a saved one,
 * and list the sites that hold login forms. A fake document supplies the fields and logs each
 * write, focus and submit, so a test can check the order of effects as well as the result. The
 * form functions work on one document, while the page functions take the top document followed by
 * its frames. During a fill the account is used up as its parts are written, and that shared state
 * keeps the password from being written twice.
 */
#include "host/LoginWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xyf {
namespace {

// A document as a plain list that records what the walks did to it.
constexpr const char* kSite = "http://game.cn";
constexpr const char* kOtherSite = "http://127.0.0.1:9000";

class FakeDocument : public LoginDocument {
public:
    // In the initialisers the names inside the parentheses are the parameters, which hide the
    // members of the same name. The site defaults to kSite, so tests that do not deal with sites
    // need not name one.
    explicit FakeDocument(std::vector<LoginInput> inputs, bool html = true, std::string origin = kSite)
        : inputs(std::move(inputs)), html(html), origin(std::move(origin)) {}

    bool IsHtml() override { return html; }
    std::string Origin() override { return origin; }
    std::size_t InputCount() override { return inputs.size(); }
    // The walk gets a copy, so its changes reach the page through SetValue alone. at() throws for
    // an index past the end, which makes a walk that oversteps fail its test.
    LoginInput Input(std::size_t index) override { return inputs.at(index); }
    void SetValue(std::size_t index, const std::string& value) override {
        inputs.at(index).value = value;
        log.push_back("set " + std::to_string(index) + "=" + value);
    }
    void Focus(std::size_t index) override { log.push_back("focus " + std::to_string(index)); }
    // The index is that of an input whose form is to be sent, which is why the expected logs end
    // with the index of the user field.
    void SubmitForm(std::size_t index) override { log.push_back("submit " + std::to_string(index)); }

    std::vector<LoginInput> inputs;
    bool html;
    std::string origin;
    std::vector<std::string> log;
};

// The braces follow the field order of LoginInput: type, value, name, and whether the input sits
// inside a form.
LoginInput Text(std::string value, bool inForm = true, std::string name = "") {
    return {"text", std::move(value), std::move(name), inForm};
}
LoginInput Password(std::string value, bool inForm = true) { return {"password", std::move(value), "", inForm}; }
LoginInput Other(std::string type, std::string value) { return {std::move(type), std::move(value), "", true}; }

TEST(CaptureLoginForm, FindsTheLoginOfAPage) {
    struct Case {
        const char* what;
        std::vector<LoginInput> inputs;
        std::optional<CapturedLogin> expected;
    };
    // The password field anchors the search: the user is the nearest filled text, email or tel
    // field before it. In the row with fields outside any form, the text "outside" and the
    // password "pw" are passed over, which leaves "inside" and "pw2". Two filled password fields
    // give no login, while an empty second one is ignored.
    const std::vector<Case> cases = {
        {"plain form", {Text("alice"), Password("pw")}, CapturedLogin{"alice", "pw", kSite}},
        {"blanks and punctuation travel unchanged", {Text("bob smith"), Password("p,w; \"x\"")},
         CapturedLogin{"bob smith", "p,w; \"x\"", kSite}},
        {"nearest filled text field before the password",
         {Text("search words"), Text("carol"), Password("pw")}, CapturedLogin{"carol", "pw", kSite}},
        {"an empty user field falls back to an earlier filled one (the search box)",
         {Text("search words"), Text(""), Password("pw")}, CapturedLogin{"search words", "pw", kSite}},
        {"text fields after the password do not count", {Password("pw"), Text("after")}, std::nullopt},
        {"repeated password of a registration form", {Text("dave"), Password("pw"), Password("pw")},
         std::nullopt},
        {"an empty second password field is fine", {Text("erin"), Password("pw"), Password("")},
         CapturedLogin{"erin", "pw", kSite}},
        {"fields outside any form are skipped",
         {Text("outside", false), Text("inside"), Password("pw", false), Password("pw2")},
         CapturedLogin{"inside", "pw2", kSite}},
        {"an email field is a user field", {Other("email", "a@b.cn"), Password("pw")}, CapturedLogin{"a@b.cn", "pw", kSite}},
        {"a tel field is a user field", {Other("tel", "13800000000"), Password("pw")},
         CapturedLogin{"13800000000", "pw", kSite}},
        {"other types are no user field",
         {Other("search", "s"), Other("number", "1"), Other("hidden", "h"), Other("EMAIL", "x"), Password("pw")},
         std::nullopt},
        {"types compare exactly", {Text("frank"), Other("PASSWORD", "pw")}, std::nullopt},
        {"no password field", {Text("x"), Text("y")}, std::nullopt},
        {"empty page", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        FakeDocument document(c.inputs);
        EXPECT_EQ(c.expected, CaptureLoginForm(document)) << c.what;
        EXPECT_TRUE(document.log.empty()) << c.what << ": capture must not touch the page";
    }
}

TEST(CaptureLoginForm, ANonHtmlDocumentAnswersNo) {
    // The same fields give a login in an HTML document, so the html flag alone causes the empty
    // answer.
    FakeDocument document({Text("alice"), Password("pw")}, /*html=*/false);
    EXPECT_EQ(std::nullopt, CaptureLoginForm(document));
}

TEST(CaptureLoginPage, TopDocumentFirstThenFramesUntilOneFinds) {
    // The top document has a password field with nothing in it, so it yields no login and the
    // search moves on. Null entries and documents that are not HTML are passed over and do not end
    // the search.
    FakeDocument top({Text("search"), Password("")});
    FakeDocument image({}, /*html=*/false);
    FakeDocument frame({Text("in-frame"), Password("pw")}, true, kOtherSite);
    FakeDocument later({Text("later"), Password("pw2")});
    // The site is the one of the document that held the password field: here the frame's.
    EXPECT_EQ((CapturedLogin{"in-frame", "pw", kOtherSite}), CaptureLoginPage({&top, nullptr, &image, &frame, &later}));
    FakeDocument topLogin({Text("top"), Password("tp")});
    // The frame also holds a full login, but the top document comes first and wins.
    EXPECT_EQ((CapturedLogin{"top", "tp", kSite}), CaptureLoginPage({&topLogin, &frame}));
    FakeDocument blank({Text("u"), Password("p")}, true, "");
    EXPECT_EQ((CapturedLogin{"u", "p", ""}), CaptureLoginPage({&blank})) << "a page of no site is captured without one";
    EXPECT_EQ(std::nullopt, CaptureLoginPage({&top, &image}));
}

TEST(FillLoginForm, WritesPasswordThenUserAndSubmits) {
    FakeDocument document({Text("q"), Text(""), Password(""), Other("submit", "登录")});
    FillAccount account{"alice", "secret", ""};
    // The account names no site while the document has one, and the fill still succeeds:
    // FillLoginForm does not compare sites. That check takes effect in FillLoginPage.
    EXPECT_TRUE(FillLoginForm(document, account));
    // The user goes into input 1, the closest text field before the password, and not into the one
    // at 0 that already holds "q".
    EXPECT_EQ((std::vector<std::string>{"set 2=secret", "set 1=alice", "submit 1"}), document.log);
    // Both parts are cleared once they are written, so an empty string marks a part that has been
    // used up.
    EXPECT_TRUE(account.user.empty());
    EXPECT_TRUE(account.password.empty());
}

TEST(FillLoginForm, UserGoesIntoTheNearestTextEmailOrTelField) {
    struct Case {
        const char* type;
        bool userField;
    };
    for (const Case& c : {Case{"text", true}, Case{"email", true}, Case{"tel", true}, Case{"search", false},
                          Case{"number", false}, Case{"hidden", false}, Case{"Tel", false}}) {
        FakeDocument document({Text(""), Other(c.type, ""), Password("")});
        FillAccount account{"alice", "secret", ""};
        EXPECT_TRUE(FillLoginForm(document, account)) << c.type;
        // When input 1 is not a user field, the search goes on to the text field at 0. "Tel" ends
        // up there too, since types compare exactly.
        const std::string userIndex = c.userField ? "1" : "0";
        EXPECT_EQ((std::vector<std::string>{"set 2=secret", "set " + userIndex + "=alice", "submit " + userIndex}),
                  document.log)
            << c.type;
    }
}

TEST(FillLoginForm, CheckFieldGetsTheFocusAndNothingIsSubmitted) {
    FakeDocument document({Text("", true, "user"), Password(""), Text("", true, "yzm"), Text("", true, "other")});
    FillAccount account{"alice", "secret", "yzm"};
    EXPECT_TRUE(FillLoginForm(document, account));
    // The log runs from the last input to the first: focus on 2, then the password at 1 and the
    // user at 0. Leaving out the submit gives the user time to type into the check field.
    EXPECT_EQ((std::vector<std::string>{"focus 2", "set 1=secret", "set 0=alice"}), document.log);
}

TEST(FillLoginForm, CheckFieldBeforeThePasswordIsNotFocused) {
    FakeDocument document({Text("", true, "yzm"), Text("", true, "user"), Password("")});
    FillAccount account{"alice", "secret", "yzm"};
    EXPECT_TRUE(FillLoginForm(document, account));
    // Seen from the end, "yzm" at 0 lies beyond the password and the user field, so it gets no
    // focus. Naming a check field still prevents the submit.
    EXPECT_EQ((std::vector<std::string>{"set 2=secret", "set 1=alice"}), document.log);
}

TEST(FillLoginForm, PartialAndFailedFills) {
    {   // password written, no user field: the password is used up, the user is kept
        FakeDocument document({Text("", false), Password("")});
        FillAccount account{"alice", "secret", ""};
        EXPECT_FALSE(FillLoginForm(document, account));
        EXPECT_EQ("alice", account.user);
        EXPECT_TRUE(account.password.empty());
    }
    {   // a second password field once the password is used: the walk stops
        // Going backwards, the walk writes input 2, then meets the password field at 1 with no
        // password left and gives up, so the text field at 0 stays empty.
        FakeDocument document({Text(""), Password(""), Password("")});
        FillAccount account{"alice", "secret", ""};
        EXPECT_FALSE(FillLoginForm(document, account));
        EXPECT_EQ((std::vector<std::string>{"set 2=secret"}), document.log);
    }
    {   // not an HTML document
        FakeDocument document({Text(""), Password("")}, false);
        FillAccount account{"alice", "secret", ""};
        EXPECT_FALSE(FillLoginForm(document, account));
        // Nothing was written, so the password stays available for another document of the page.
        EXPECT_EQ("secret", account.password);
    }
}

TEST(FillLoginPage, PasswordUsedInTheTopDocumentIsNotWrittenAgainInAFrame) {
    // The top document takes the password but has no user field, so the fill is incomplete and the
    // call returns false. The frame has room for both parts, yet it stays untouched because the
    // password is already used up.
    FakeDocument top({Password("")});
    FakeDocument frame({Text(""), Password("")});
    FillAccount account{"alice", "secret", "", kSite};
    EXPECT_FALSE(FillLoginPage({&top, &frame}, account));
    EXPECT_EQ((std::vector<std::string>{"set 0=secret"}), top.log);
    EXPECT_TRUE(frame.log.empty());

    // A top document without a password field leaves the account intact, so the frame receives
    // both parts.
    FakeDocument emptyTop({});
    FakeDocument loginFrame({Text(""), Password("")});
    FillAccount again{"bob", "pw", "", kSite};
    EXPECT_TRUE(FillLoginPage({&emptyTop, &loginFrame}, again));
    EXPECT_EQ((std::vector<std::string>{"set 1=pw", "set 0=bob", "submit 0"}), loginFrame.log);
}

// A page whose top document and frames belong to several sites: the password goes only into
// documents of its own site, whatever comes first in the walk.
TEST(FillLoginPage, WritesOnlyIntoDocumentsOfTheAccountsSite) {
    const std::string third = "https://login.game.cn";
    struct Case {
        const char* what;
        std::vector<std::string> sites;  // top document first, then frames; each holds a login form
        std::string accountSite;
        int filled;  // index of the document written, -1 none
    };
    const std::vector<Case> cases = {
        {"top document of the site", {kSite}, kSite, 0},
        {"top of another site", {kOtherSite}, kSite, -1},
        {"another site's top, its frame of the site", {kOtherSite, kSite}, kSite, 1},
        {"the site's top before a frame of another", {kSite, kOtherSite}, kSite, 0},
        {"frames of two other sites", {kOtherSite, kOtherSite, third}, kSite, -1},
        {"the site's frame after two others", {kOtherSite, third, kSite}, kSite, 2},
        {"a frame of no site (about:blank)", {""}, kSite, -1},
        {"a password without a site goes nowhere", {kSite, ""}, "", -1},
        {"letter case of a site counts", {"http://Game.cn"}, kSite, -1},
    };
    for (const Case& c : cases) {
        std::vector<FakeDocument> documents;
        for (const std::string& site : c.sites) documents.emplace_back(std::vector<LoginInput>{Text(""), Password("")}, true, site);
        // Pointers are taken after the vector is complete, because emplace_back may move the
        // elements and leave earlier pointers dangling.
        std::vector<LoginDocument*> page;
        for (FakeDocument& d : documents) page.push_back(&d);
        FillAccount account{"alice", "secret", "", c.accountSite};
        EXPECT_EQ(c.filled >= 0, FillLoginPage(page, account)) << c.what;
        for (int i = 0; i < static_cast<int>(documents.size()); ++i) {
            // Each document holds a text field at 0 and a password field at 1, so a fill gives the
            // same three entries wherever it lands. The other documents of the row must have an
            // empty log.
            const std::vector<std::string> expected =
                i == c.filled ? std::vector<std::string>{"set 1=secret", "set 0=alice", "submit 0"} : std::vector<std::string>{};
            EXPECT_EQ(expected, documents[i].log) << c.what << ": document " << i << " of " << documents[i].origin;
        }
        EXPECT_EQ(c.filled < 0, account.password == "secret") << c.what << ": the password stays unless written";
    }
}

TEST(LoginFormOrigins, SitesOfTheDocumentsThatHoldALoginFormInWalkOrder) {
    FakeDocument top({Text("q")}, true, kSite);                                   // no password field
    FakeDocument image({Password("")}, /*html=*/false, kOtherSite);              // not a document
    FakeDocument loose({Password("", /*inForm=*/false)}, true, "https://a.cn");  // outside any form
    FakeDocument frame1({Text(""), Password("")}, true, kOtherSite);
    FakeDocument blank({Password("")}, true, "");                                 // no site
    FakeDocument frame2({Password("")}, true, kSite);
    FakeDocument frame3({Password("")}, true, kOtherSite);                        // named once
    // An empty password field counts here, unlike in a capture, since a form waiting to be filled
    // is what matters. kSite gets in through frame2 and not through the top document, which has no
    // password field, so it comes after kOtherSite. The order matters to DecideFill, where the
    // first form with a matching login wins.
    EXPECT_EQ((std::vector<std::string>{kOtherSite, kSite}),
              LoginFormOrigins({&top, nullptr, &image, &loose, &frame1, &blank, &frame2, &frame3}));
    EXPECT_TRUE(LoginFormOrigins({&top}).empty());
    for (FakeDocument* d : {&top, &frame1, &frame2}) EXPECT_TRUE(d->log.empty()) << "looking writes nothing";
}

}  // namespace
}  // namespace xyf
