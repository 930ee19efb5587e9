/*
 * Checks how launching a game becomes a list of argument lists, one for each host to start. The
 * plan takes the saved users of the game, may ask which of them to use, and puts the chosen user
 * and, where there is one, that user's folder behind the common arguments. Nothing is started
 * here; the tests compare the lists.
 */
#include "catalogue/LaunchPlan.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

using Args = std::vector<TabHostArgs>;

TEST(LaunchPlan, StartsOneHostPerChosenAccount) {
    const LaunchPlan::Host host{"/opt/xyf/xingyoufang", 41943047};
    const std::string loc = "休闲 游戏\\连连看\\";
    // The arguments each host begins with: program, the number as decimal text, and the location
    // as a single argument in spite of its space.
    auto base = [&](std::vector<std::string> extra = {}) {
        TabHostArgs a{"/opt/xyf/xingyoufang", "41943047", loc};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    using Ticks = std::optional<std::vector<bool>>;
    // The question comes only with filling on and at least two users. With filling off, or with no
    // users, one host starts without a name; a single user is taken unasked. A cancelled dialog
    // (nullopt) and one with no ticks both start nothing, while ticks {true, false, true} start
    // hosts for a and c.
    struct Case {
        std::vector<std::string> users;
        bool fillForm;
        Ticks ticks;  // the dialog's answer
        bool asked;
        Args expected;
    } cases[] = {
        {{}, true, {}, false, {base()}},
        {{"--help"}, true, {}, false, {base({"--help"})}},
        {{"u"}, false, {}, false, {base()}},
        {{"a", "b b"}, false, Ticks{{true, true}}, false, {base()}},
        {{"a", "b b"}, true, Ticks{{false, false}}, true, {}},
        {{"a", "b b"}, true, std::nullopt, true, {}},
        {{"a", "b b", "c"}, true, Ticks{{true, false, true}}, true, {base({"a"}), base({"c"})}},
        {{"a", "b b"}, true, Ticks{{true, true}}, true, {base({"a"}), base({"b b"})}},
    };
    for (const Case& c : cases) {
        bool asked = false;
        auto ask = [&](const std::vector<std::string>& users) {
            asked = true;
            EXPECT_EQ(users, c.users);
            return c.ticks;
        };
        EXPECT_EQ(LaunchPlan::ForGame(host, loc, c.users, c.fillForm, ask), c.expected) << c.users.size();
        EXPECT_EQ(asked, c.asked) << c.users.size() << c.fillForm;
    }
    // The name stays one argument, even with a space in it and dashes in front.
    EXPECT_EQ(LaunchPlan::ForAccount(host, loc, "--x y"), base({"--x y"}));
}

TEST(LaunchPlan, AnAccountThatKeepsItsLoginGetsItsFolderAndAHostOfItsOwn) {
    const LaunchPlan::Host host{"/x", 7};
    // An empty result means the user has no folder; b's host then gets four arguments rather than
    // an empty fifth.
    auto folderOf = [](const std::string& user) { return user == "a" ? "/p/defaultuser.sessions/0a" : ""; };
    auto all = [](const std::vector<std::string>& users) { return std::vector<bool>(users.size(), true); };
    EXPECT_EQ(LaunchPlan::ForGame(host, "G", {"a", "b"}, true, all, folderOf),
              (Args{{"/x", "7", "G", "a", "/p/defaultuser.sessions/0a"}, {"/x", "7", "G", "b"}}));
    EXPECT_EQ(LaunchPlan::ForGame(host, "G", {"a"}, true, all, folderOf),
              (Args{{"/x", "7", "G", "a", "/p/defaultuser.sessions/0a"}}));
    // Without the fill no account is named, so no folder either.
    EXPECT_EQ(LaunchPlan::ForGame(host, "G", {"a"}, false, all, folderOf), (Args{{"/x", "7", "G"}}));

    EXPECT_FALSE(LaunchPlan::NeedsOwnHost(AccountNetwork{}));
    // A value in the second field alone is not enough; the flag in front of it, the third field or
    // the sixth is.
    EXPECT_FALSE(LaunchPlan::NeedsOwnHost(AccountNetwork{false, "0123456789abcdef0123456789abcdef"}));
    EXPECT_TRUE(LaunchPlan::NeedsOwnHost(AccountNetwork{true}));
    EXPECT_TRUE(LaunchPlan::NeedsOwnHost(AccountNetwork{false, "", "http://h:1"}));
    EXPECT_TRUE(LaunchPlan::NeedsOwnHost(AccountNetwork{false, "", "", "", "", "UA"}));
}

TEST(LaunchPlan, UsersOfTheGameInDocumentOrder) {
    pugi::xml_document doc;
    pugi::xml_node folder = doc.append_child("folder");
    SavedAccounts accounts(folder);
    accounts.Add({"G\\", "b", {}, {}}, SavedAccountOrder::kLocationFirst);
    accounts.Add({"H\\", "x", {}, {}}, SavedAccountOrder::kLocationFirst);
    accounts.Add({"G\\", "a", {}, {}}, SavedAccountOrder::kLocationFirst);
    folder.append_child("item").append_attribute("location") = "G\\";  // no user: skipped
    // The order is that of the document, not the alphabet: b was added before a. The user of H is
    // left out.
    EXPECT_EQ(LaunchPlan::UsersOf(accounts, "G\\"), (std::vector<std::string>{"b", "a"}));
    // Locations are compared whole, so "G" without its backslash matches nothing.
    EXPECT_TRUE(LaunchPlan::UsersOf(accounts, "G").empty());
}

}  // namespace
}  // namespace xyf
