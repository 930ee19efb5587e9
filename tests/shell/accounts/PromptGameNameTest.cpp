/*
 * Checks the name PromptGameName gives for a location: the catalogue's caption when an entry
 * matches, otherwise one taken from the location itself. A small catalogue is loaded from memory
 * and a table of locations is run against it.
 */
#include "shell/accounts/PromptGameName.h"

#include "catalogue/Catalogue.h"
#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

TEST(PromptGameName, TheCataloguesCaptionElseWhatTheLocationSays) {
    Catalogue catalogue("/nowhere");
    // The loader expects scrambled bytes, so plain XML would not do.
    ASSERT_TRUE(catalogue.LoadCatalogueBytes(Scramble(
        "<?xml version=\"1.0\"?>\r\n<games><folder caption=\"休闲游戏\">"
        "<game caption=\"连连看\" url=\"http://demo/llk\"/><game url=\"http://demo/none\"/>"
        "</folder></games>\r\n")));
    const struct {
        const char* location;
        const char* name;
    } cases[] = {
        {"休闲游戏\\连连看\\", "连连看"},
        {"休闲游戏\\已下架\\", "已下架"},        // gone from the catalogue: its path still names it
        {"http://game.example/a", "http://game.example/a"},  // a direct address
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PromptGameName(catalogue, c.location), c.name) << c.location;
}

}  // namespace
}  // namespace xyf
