#include "protocol/Payloads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace xyf {
namespace {

using Lines = std::vector<std::string>;

TEST(PayloadsTest, LinesEndAtCrLfOrCrLfAndAFinalBreakOpensNoLine) {
    struct Case { std::string text; Lines lines; };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a"}},
        {"\n", {""}},
        {"a\n\n", {"a", ""}},
        {"a\n\r", {"a", ""}},  // LF then CR is two breaks
        {"\r\n\r\n", {"", ""}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(PayloadsTest, LaunchTextCarriesLocationAndUserWhole) {
    EXPECT_EQ(BuildLaunchText("网游\\天龙\\", ""), "网游\\天龙\\");
    EXPECT_EQ(BuildLaunchText("网游\\天龙\\", "li si"), "网游\\天龙\\\nli si");

    const std::string exe = "/opt/xyf/xingyoufang";
    EXPECT_EQ(LaunchTextFromArguments({exe, "12345", "网游\\天 龙\\", "li si"}), "网游\\天 龙\\\nli si");
    EXPECT_EQ(LaunchTextFromArguments({exe, "12345", "网游\\天龙\\"}), "网游\\天龙\\");
    EXPECT_EQ(LaunchTextFromArguments({exe, "12345", "loc", "user", "extra"}), "loc\nuser");
    EXPECT_EQ(LaunchTextFromArguments({exe, "12345"}), "");

    struct Case { std::string text, location, user; };
    for (const Case& c : {Case{"loc", "loc", ""}, Case{"loc\nli si", "loc", "li si"},
                          Case{"loc\n", "loc", ""}, Case{"\nuser", "", "user"},
                          Case{"loc\nuser\nmore", "loc", "user\nmore"}, Case{"", "", ""}}) {
        LaunchText t = SplitLaunchText(c.text);
        EXPECT_EQ(t.location, c.location) << testing::PrintToString(c.text);
        EXPECT_EQ(t.user, c.user) << testing::PrintToString(c.text);
    }
}

TEST(PayloadsTest, RegistrationReplyForEveryLookupAndHowTheHostReadsIt) {
    const std::string loc = "网游\\天龙\\";
    const std::string site = "http://g", other = "https://h:8443";
    using Saved = std::vector<SavedLogin>;
    struct Case {
        const char* what;
        std::string user;
        RegistrationLookup found;
        std::string reply;
        RegistrationReply read;
    };
    const Case cases[] = {
        {"saved account without a site, as older shells send it", "li si", {"http://g/login", "uid", Saved{{"p@ss; w0rd", ""}}},
         "http://g/login\nuid\nli si\np@ss; w0rd", {"http://g/login", "uid", "li si", {{"p@ss; w0rd", ""}}, true}},
        {"saved account with its site", "li si", {"http://g/login", "uid", Saved{{"pw", site}}},
         "http://g/login\nuid\nli si\npw\nhttp://g", {"http://g/login", "uid", "li si", {{"pw", site}}, true}},
        {"one account saved on two sites, the second without", "li si",
         {"http://g/", std::nullopt, Saved{{"pw1", other}, {"pw2", ""}}},
         "http://g/\n\nli si\npw1\nhttps://h:8443\npw2", {"http://g/", "", "li si", {{"pw1", other}, {"pw2", ""}}, true}},
        {"no user named", "", {"http://g/", "uid", Saved{{"ignored", site}}},
         "http://g/\nuid\n\n\n", {"http://g/", "uid", "", {{"", ""}}, true}},
        {"user without saved account", "li si", {"http://g/", "uid", {}},
         "http://g/\nuid\n\n", {"http://g/", "uid", "", {}, true}},
        {"saved account with empty password", "li si", {"http://g/", "uid", Saved{{"", ""}}},
         "http://g/\nuid\nli si\n", {"http://g/", "uid", "li si", {}, true}},
        {"location not in catalogue or game without url", "li si", {std::nullopt, "uid", Saved{{"pw", site}}},
         loc, {loc, "", "", {}, false}},
    };
    for (const Case& c : cases) {
        const std::string reply = BuildRegistrationReply(loc, c.user, c.found);
        EXPECT_EQ(reply, c.reply) << c.what;
        EXPECT_EQ(ReadRegistrationReply(reply), c.read) << c.what;
    }
    // An address (the home page) is answered with itself and read back whole.
    const std::string home = "http://127.0.0.1:18080/";
    EXPECT_EQ(BuildRegistrationReply(home, "", {}), home);
    EXPECT_EQ(ReadRegistrationReply(home), (RegistrationReply{home, "", "", {}, false}));
}

TEST(PayloadsTest, ReplyOfFewerThanThreeLinesIsTakenWholeAsTheAddress) {
    for (std::string text : {"", "one\n", "one\ntwo", "one\r\ntwo\r\n"}) {
        EXPECT_EQ(ReadRegistrationReply(text), (RegistrationReply{text, "", "", {}, false}))
            << testing::PrintToString(text);
    }
    // Lines may end in CR LF or CR as well.
    EXPECT_EQ(ReadRegistrationReply("http://g/\r\nuid\r\nli\r\npw\r\n"),
              (RegistrationReply{"http://g/", "uid", "li", {{"pw", ""}}, true}));
    EXPECT_EQ(ReadRegistrationReply("http://g/\ruid\rli"), (RegistrationReply{"http://g/", "uid", "li", {}, true}));
}

TEST(PayloadsTest, CapturedAccountRecordTravelsBlanksAndPunctuationUnchanged) {
    CapturedAccount a{"网游\\天龙\\", "li  si ", "p&ss=\"x\";'%\\", "登录 - 天龙", "0", ""};
    const std::string record = BuildCapturedAccountRecord(a);
    EXPECT_EQ(record, "网游\\天龙\\\r\nli  si \r\np&ss=\"x\";'%\\\r\n登录 - 天龙\r\n0");
    EXPECT_EQ(ReadCapturedAccountRecord(record), a);

    CapturedAccount emptyFields{"loc", "", "", "", "0", ""};
    EXPECT_EQ(ReadCapturedAccountRecord(BuildCapturedAccountRecord(emptyFields)), emptyFields);
    // Plain LF breaks read as well.
    EXPECT_EQ(ReadCapturedAccountRecord("loc\nu\np\nt\n0"), (CapturedAccount{"loc", "u", "p", "t", "0", ""}));
}

TEST(PayloadsTest, CapturedAccountRecordCarriesItsSiteAsASixthLine) {
    CapturedAccount a{"loc", "u", "p", "t", "0", "http://127.0.0.1:8080"};
    const std::string record = BuildCapturedAccountRecord(a);
    EXPECT_EQ(record, "loc\r\nu\r\np\r\nt\r\n0\r\nhttp://127.0.0.1:8080");
    EXPECT_EQ(ReadCapturedAccountRecord(record), a);
    // A reader that knows five lines only finds them in their places.
    const std::vector<std::string> lines = SplitLines(record);
    EXPECT_EQ((std::vector<std::string>(lines.begin(), lines.begin() + 5)), (Lines{"loc", "u", "p", "t", "0"}));
}

TEST(PayloadsTest, CapturedAccountRecordIsIgnoredUnlessFiveLinesOrASiteWithALocation) {
    auto withUser = [](std::string user) {
        return BuildCapturedAccountRecord({"loc", user, "pw", "title", "0", ""});
    };
    const std::string rejected[] = {
        withUser("li\nsi"),    // a line break inside a value adds a line
        withUser("li\r\nsi"),
        withUser("li\rsi"),
        BuildCapturedAccountRecord({"loc", "u", "p", "two\nlines", "0", ""}),  // the kind lands where the site goes
        BuildCapturedAccountRecord({"", "u", "p", "t", "0", ""}),  // no location
        "loc\r\nu\r\np\r\nt",                                     // four lines
        "loc\r\nu\r\np\r\nt\r\n",                                 // final break opens no fifth line
        "loc\r\nu\r\np\r\nt\r\n0\r\nx",                           // six lines, the last no site
        "loc\r\nu\r\np\r\nt\r\n0\r\nhttp://g\r\nx",             // seven lines
        "",
    };
    for (const std::string& text : rejected)
        EXPECT_EQ(ReadCapturedAccountRecord(text), std::nullopt) << testing::PrintToString(text);
}

TEST(PayloadsTest, CopyDataBlockIsTheTextAndOneNul) {
    const std::string record = BuildCapturedAccountRecord({"loc", "u", "p", "t", "0", ""});
    const std::string bytes = CopyDataBytes(record);
    EXPECT_EQ(bytes.size(), record.size() + 1);
    EXPECT_EQ(bytes.back(), '\0');
    EXPECT_EQ(CopyDataText(bytes), record);
    EXPECT_EQ(CopyDataText(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(CopyDataText("no terminator"), "no terminator");
}

TEST(PayloadsTest, ProgressIsScaledTo200AndZeroWhenDoneOrUnknown) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case { std::int64_t progress, maximum; int value; };
    const Case cases[] = {
        {0, 100, 0},      {50, 100, 100},  {99, 100, 198},   {1, 3, 66},
        {100, 100, 0},    {150, 100, 0},   {5, 0, 0},        {5, -1, 0},
        {-1, 100, 0},     {-1, -1, 0},
        {kMax - 1, kMax, 199}, {kMax / 2, kMax, 99},
        {100000000000000000, 300000000000000000, 66},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressValue(c.progress, c.maximum), c.value) << c.progress << " / " << c.maximum;
}

}  // namespace
}  // namespace xyf
