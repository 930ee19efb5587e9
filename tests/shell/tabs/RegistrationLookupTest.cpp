/*
 * Checks the lookup that turns a launch's location and user into the game's address and check
 * value, taken from the catalogue, and the saved logins, taken from the profile. Both documents
 * are loaded from memory in scrambled form, then a table of cases runs through LookUpRegistration.
 * The two halves are independent: a location missing from the catalogue can still have saved
 * logins, and a known game may have none.
 */
#include "shell/tabs/RegistrationLookup.h"

#include "catalogue/Catalogue.h"
#include "profiles/ProfileStore.h"
#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

#include <optional>

namespace xyf {
namespace {

// A location is the captions from the folder down, each followed by a backslash. The three items
// cover a game with both attributes, one without check and one without url.
constexpr const char* kGames =
    "<?xml version=\"1.0\"?>\r\n"
    "<games caption=\"全部\"><folder caption=\"休闲游戏\">"
    "<item caption=\"连连看\" url=\"http://demo/llk\" check=\"code\"/>"
    "<item caption=\"无校验\" url=\"http://demo/plain\"/>"
    "<item caption=\"无地址\" check=\"c\"/>"
    "</folder></games>\r\n";

// The entries differ in what counts as saved: a missing pass attribute gives no login, while
// pass="" gives one with an empty password. The first user appears twice for the same game, once
// without an origin and once with one, and both must be found.
constexpr const char* kProfile =
    "<?xml version=\"1.0\"?>\r\n"
    "<folder><folder>"
    "<item location=\"休闲游戏\\连连看\\\" user=\"张三\" caption=\"大号\" pass=\"p1\"/>"
    "<item location=\"休闲游戏\\连连看\\\" user=\"李四\" caption=\"没密码\"/>"
    "<item location=\"休闲游戏\\连连看\\\" user=\"王五\" pass=\"\"/>"
    "<item location=\"休闲游戏\\连连看\\\" user=\"\" pass=\"nobody\"/>"
    "<item location=\"http://game.example/\" user=\"bob\" pass=\"p2\"/>"
    "<item location=\"休闲游戏\\连连看\\\" user=\"张三\" caption=\"新站\" pass=\"p3\" origin=\"https://new.demo\"/>"
    "</folder><folder><folder/><folder/></folder></folder>\r\n";

using Text = std::optional<std::string>;
using Saved = std::vector<SavedLogin>;

TEST(RegistrationLookup, GameFromTheCataloguePasswordFromTheProfile) {
    Catalogue catalogue("/nowhere");
    ASSERT_TRUE(catalogue.LoadCatalogueBytes(Scramble(kGames)));
    ProfileStore profile("/nowhere");
    ASSERT_TRUE(profile.LoadProfileBytes(Scramble(kProfile)));

    const std::string llk = "休闲游戏\\连连看\\";
    struct Case {
        std::string location, user;
        Text url, check;
        // Pairs of password and site, in the order of the document; an item without an origin has
        // an empty site.
        Saved saved;
    } cases[] = {
        // saved with password, once without a site and once for another site
        {llk, "张三", "http://demo/llk", "code", {{"p1", ""}, {"p3", "https://new.demo"}}},
        {llk, "李四", "http://demo/llk", "code", {}},                 // saved without password
        {llk, "王五", "http://demo/llk", "code", {{"", ""}}},         // saved with an empty one
        {llk, "赵六", "http://demo/llk", "code", {}},                 // not saved
        {llk, "", "http://demo/llk", "code", {}},                     // no user: no password looked up
        {"http://game.example/", "bob", std::nullopt, std::nullopt, {{"p2", ""}}},  // an address names no game
        {"http://game.example/", "alice", std::nullopt, std::nullopt, {}},
        {"休闲游戏\\无校验\\", "张三", "http://demo/plain", std::nullopt, {}},
        {"休闲游戏\\无地址\\", "", std::nullopt, "c", {}},
        {"休闲游戏\\", "张三", std::nullopt, std::nullopt, {}},  // a folder
        {"休闲游戏\\连连看", "张三", std::nullopt, std::nullopt, {}},  // not a whole path
    };
    // The location and user are printed on failure, since all cases share these lines.
    for (const Case& c : cases) {
        const RegistrationLookup found = LookUpRegistration(profile, catalogue, c.location, c.user);
        EXPECT_EQ(found.gameUrl, c.url) << c.location << " / " << c.user;
        EXPECT_EQ(found.gameCheck, c.check) << c.location << " / " << c.user;
        EXPECT_EQ(found.saved, c.saved) << c.location << " / " << c.user;
    }

    // Neither document loaded: nothing is found.
    const RegistrationLookup none =
        LookUpRegistration(ProfileStore("/nowhere"), Catalogue("/nowhere"), llk, "张三");
    // Any one of the three being found makes the expression true and fails the check.
    EXPECT_FALSE(none.gameUrl || none.gameCheck || !none.saved.empty());
}

}  // namespace
}  // namespace xyf
