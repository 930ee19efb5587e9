#include "host/LoginWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xyf {
namespace {

// A document as a plain list that records what the walks did to it.
class FakeDocument : public LoginDocument {
public:
    explicit FakeDocument(std::vector<LoginInput> inputs, bool html = true)
        : inputs(std::move(inputs)), html(html) {}

    bool IsHtml() override { return html; }
    std::size_t InputCount() override { return inputs.size(); }
    LoginInput Input(std::size_t index) override { return inputs.at(index); }
    void SetValue(std::size_t index, const std::string& value) override {
        inputs.at(index).value = value;
        log.push_back("set " + std::to_string(index) + "=" + value);
    }
    void Focus(std::size_t index) override { log.push_back("focus " + std::to_string(index)); }
    void SubmitForm(std::size_t index) override { log.push_back("submit " + std::to_string(index)); }

    std::vector<LoginInput> inputs;
    bool html;
    std::vector<std::string> log;
};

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
    const std::vector<Case> cases = {
        {"plain form", {Text("alice"), Password("pw")}, CapturedLogin{"alice", "pw"}},
        {"blanks and punctuation travel unchanged", {Text("bob smith"), Password("p,w; \"x\"")},
         CapturedLogin{"bob smith", "p,w; \"x\""}},
        {"nearest filled text field before the password",
         {Text("search words"), Text("carol"), Password("pw")}, CapturedLogin{"carol", "pw"}},
        {"an empty user field falls back to an earlier filled one (the search box)",
         {Text("search words"), Text(""), Password("pw")}, CapturedLogin{"search words", "pw"}},
        {"text fields after the password do not count", {Password("pw"), Text("after")}, std::nullopt},
        {"repeated password of a registration form", {Text("dave"), Password("pw"), Password("pw")},
         std::nullopt},
        {"an empty second password field is fine", {Text("erin"), Password("pw"), Password("")},
         CapturedLogin{"erin", "pw"}},
        {"fields outside any form are skipped",
         {Text("outside", false), Text("inside"), Password("pw", false), Password("pw2")},
         CapturedLogin{"inside", "pw2"}},
        {"an email field is a user field", {Other("email", "a@b.cn"), Password("pw")}, CapturedLogin{"a@b.cn", "pw"}},
        {"a tel field is a user field", {Other("tel", "13800000000"), Password("pw")},
         CapturedLogin{"13800000000", "pw"}},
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
    FakeDocument document({Text("alice"), Password("pw")}, /*html=*/false);
    EXPECT_EQ(std::nullopt, CaptureLoginForm(document));
}

TEST(CaptureLoginPage, TopDocumentFirstThenFramesUntilOneFinds) {
    FakeDocument top({Text("search"), Password("")});
    FakeDocument image({}, /*html=*/false);
    FakeDocument frame({Text("in-frame"), Password("pw")});
    FakeDocument later({Text("later"), Password("pw2")});
    EXPECT_EQ((CapturedLogin{"in-frame", "pw"}), CaptureLoginPage({&top, nullptr, &image, &frame, &later}));
    FakeDocument topLogin({Text("top"), Password("tp")});
    EXPECT_EQ((CapturedLogin{"top", "tp"}), CaptureLoginPage({&topLogin, &frame}));
    EXPECT_EQ(std::nullopt, CaptureLoginPage({&top, &image}));
}

TEST(FillLoginForm, WritesPasswordThenUserAndSubmits) {
    FakeDocument document({Text("q"), Text(""), Password(""), Other("submit", "登录")});
    FillAccount account{"alice", "secret", ""};
    EXPECT_TRUE(FillLoginForm(document, account));
    EXPECT_EQ((std::vector<std::string>{"set 2=secret", "set 1=alice", "submit 1"}), document.log);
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
    EXPECT_EQ((std::vector<std::string>{"focus 2", "set 1=secret", "set 0=alice"}), document.log);
}

TEST(FillLoginForm, CheckFieldBeforeThePasswordIsNotFocused) {
    FakeDocument document({Text("", true, "yzm"), Text("", true, "user"), Password("")});
    FillAccount account{"alice", "secret", "yzm"};
    EXPECT_TRUE(FillLoginForm(document, account));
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
        FakeDocument document({Text(""), Password(""), Password("")});
        FillAccount account{"alice", "secret", ""};
        EXPECT_FALSE(FillLoginForm(document, account));
        EXPECT_EQ((std::vector<std::string>{"set 2=secret"}), document.log);
    }
    {   // not an HTML document
        FakeDocument document({Text(""), Password("")}, false);
        FillAccount account{"alice", "secret", ""};
        EXPECT_FALSE(FillLoginForm(document, account));
        EXPECT_EQ("secret", account.password);
    }
}

TEST(FillLoginPage, PasswordUsedInTheTopDocumentIsNotWrittenAgainInAFrame) {
    FakeDocument top({Password("")});
    FakeDocument frame({Text(""), Password("")});
    FillAccount account{"alice", "secret", ""};
    EXPECT_FALSE(FillLoginPage({&top, &frame}, account));
    EXPECT_EQ((std::vector<std::string>{"set 0=secret"}), top.log);
    EXPECT_TRUE(frame.log.empty());

    FakeDocument emptyTop({});
    FakeDocument loginFrame({Text(""), Password("")});
    FillAccount again{"bob", "pw", ""};
    EXPECT_TRUE(FillLoginPage({&emptyTop, &loginFrame}, again));
    EXPECT_EQ((std::vector<std::string>{"set 1=pw", "set 0=bob", "submit 0"}), loginFrame.log);
}

}  // namespace
}  // namespace xyf
