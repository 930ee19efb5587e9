/*
 * Runs AnswerFillSiteQuestion against an in-memory account document and a scripted message box.
 * The fixture hands it a lookup that reads the document afresh and a save callback that only
 * counts, so a case can compare the answer, the questions shown, the site recorded and the number
 * of saves. One account starts without a site and one with a site, which separates the question
 * from the plain comparison.
 */
#include "shell/accounts/FillSiteQuestion.h"

#include "platform/XmlDocument.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

class FakePrompter : public Prompter {
public:
    std::vector<int> answers;
    std::vector<std::string> asked;
    // Runs after the question is recorded and before its answer is returned, so a test can change
    // the document while the box counts as open.
    std::function<void()> whileAsked;
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override {
        asked.push_back(caption + ":" + text + (buttons == MessageButtons::YesNo ? ":yes/no" : ""));
        if (whileAsked) whileAsked();
        // An unplanned question is answered No, so it cannot tie an account to a site by accident.
        if (answers.empty()) return kResultNo;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

class FillSiteQuestionTest : public ::testing::Test {
protected:
    FillSiteQuestionTest() {
        SavedAccounts folder(doc.AppendRoot("folder").append_child("folder"));
        folder.Add({"G", "alice", "old", "pw"}, SavedAccountOrder::kLocationFirst);
        // The fifth field is the site; alice above leaves it out and so starts untied.
        folder.Add({"G", "bob", "b", "pw", "http://a.cn"}, SavedAccountOrder::kLocationFirst);
    }
    bool Ask(const std::string& user, const std::string& origin) {
        return AnswerFillSiteQuestion([this] { return SavedAccounts::Of(doc); }, [this] { ++saves; }, prompter, "G",
                                      user, origin);
    }
    std::string SiteOf(const std::string& user) { return SavedAccounts::Origin(SavedAccounts::Of(doc).Find("G", user)); }

    XmlDocument doc;
    FakePrompter prompter;
    int saves = 0;
};

TEST_F(FillSiteQuestionTest, YesRecordsTheSiteAndIsNotAskedAgain) {
    prompter.answers = {kResultYes};
    EXPECT_TRUE(Ask("alice", "http://127.0.0.1:8000"));
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0], "提示:" + FillSiteQuestionText("alice", "http://127.0.0.1:8000") + ":yes/no");
    EXPECT_NE(prompter.asked[0].find("http://127.0.0.1:8000"), std::string::npos) << "the question names the site";
    EXPECT_EQ(SiteOf("alice"), "http://127.0.0.1:8000");
    EXPECT_EQ(saves, 1);

    // Tied now: that site answers yes without a question, any other no.
    EXPECT_TRUE(Ask("alice", "http://127.0.0.1:8000"));
    EXPECT_FALSE(Ask("alice", "http://evil.cn"));
    EXPECT_EQ(prompter.asked.size(), 1u);
}

TEST_F(FillSiteQuestionTest, NoAndEveryOtherAnswerRecordNothing) {
    // kResultOk is in the list because only kResultYes counts as consent.
    for (int answer : {kResultNo, kResultCancel, kResultOk}) {
        prompter.answers = {answer};
        EXPECT_FALSE(Ask("alice", "http://a.cn")) << answer;
    }
    EXPECT_EQ(SiteOf("alice"), "");
    EXPECT_EQ(saves, 0);
}

TEST_F(FillSiteQuestionTest, NoQuestionForAccountsWithASiteOrWithoutAnAccountOrSite) {
    EXPECT_TRUE(Ask("bob", "http://a.cn"));
    EXPECT_FALSE(Ask("bob", "http://b.cn"));
    EXPECT_FALSE(Ask("carol", "http://a.cn")) << "no such account";
    for (const char* notASite : {"", "about:blank", "http://a.cn/"}) EXPECT_FALSE(Ask("alice", notASite)) << notASite;
    EXPECT_TRUE(prompter.asked.empty());
    EXPECT_EQ(saves, 0);
}

TEST_F(FillSiteQuestionTest, TheAccountIsLookedUpAgainAfterTheQuestion) {
    // While the box was open the account got its site elsewhere (another tab's question).
    prompter.whileAsked = [this] { SavedAccounts::SetOrigin(SavedAccounts::Of(doc).Find("G", "alice"), "http://b.cn"); };
    prompter.answers = {kResultYes};
    // The Yes was given for c.cn, but the second lookup finds alice tied to b.cn, so the answer is
    // no and b.cn stays.
    EXPECT_FALSE(Ask("alice", "http://c.cn"));
    EXPECT_EQ(SiteOf("alice"), "http://b.cn");
    EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace xyf
