/*
 * Checks that a loaded catalogue is flattened into one list of rows, parents before children, each
 * with its depth, folder flag, caption and location.
 */
#include "catalogue/GamePickerRows.h"

#include "profiles/Scrambler.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

TEST(GamePickerRows, WholeCatalogueInDocumentOrderWithDepthsAndLocations) {
    Catalogue catalogue("/nowhere/");
    EXPECT_TRUE(GamePickerRows(catalogue).empty()) << "no catalogue, no rows";
    ASSERT_TRUE(catalogue.LoadCatalogueBytes(Scramble(
        "<?xml version=\"1.0\"?><games>"
        "<folder caption=\"休闲\"> <item caption=\"连连看\"/><folder caption=\"深\"><folder><item/></folder></folder></folder>"
        "<item caption=\"直达\" location=\"http://x/\"/>"
        "<folder caption=\"空\"/>"
        "</games>")));
    // Missing captions show as "无标题" but add nothing to a location: the nameless game inside a
    // nameless folder under 深 gets "休闲\深\" only.
    const std::vector<GamePickerRow> expected{
        {0, true, "休闲", ""},
        {1, false, "连连看", "休闲\\连连看\\"},
        {1, true, "深", ""},
        {2, true, "无标题", ""},
        {3, false, "无标题", "休闲\\深\\"},
        {0, false, "直达", "http://x/"},
        {0, true, "空", ""},
    };
    EXPECT_EQ(GamePickerRows(catalogue), expected);
}

}  // namespace
}  // namespace xyf
