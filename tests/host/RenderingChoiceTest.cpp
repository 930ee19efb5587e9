/*
 * Checks how the way of drawing is picked, one function at a time. A settings word is read into a
 * setting, and the setting together with the presence of a render node gives GPU or CPU. The node
 * is looked for in a folder each test builds itself, so the machine's own devices do not matter.
 */
#include "host/RenderingChoice.h"

#include "TestUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xyf {
namespace {

TEST(RenderingChoice, ReadsTheSettingsWordsAndTakesAnythingElseAsAuto) {
    const struct {
        const char* text;
        RenderingSetting setting;
    } cases[] = {
        {"gpu", RenderingSetting::kGpu}, {"GPU", RenderingSetting::kGpu},    {" Cpu ", RenderingSetting::kCpu},
        {"cpu", RenderingSetting::kCpu}, {"auto", RenderingSetting::kAuto},  {"", RenderingSetting::kAuto},
        {"1", RenderingSetting::kAuto},  {"gpus", RenderingSetting::kAuto}, {"c pu", RenderingSetting::kAuto},
    };
    // Case and outer blanks are ignored, as " Cpu " shows, but the rest must be the whole word:
    // "gpus" and "c pu" both end as auto.
    for (const auto& c : cases) EXPECT_EQ(ReadRenderingSetting(c.text), c.setting) << '"' << c.text << '"';
}

TEST(RenderingChoice, AutoFollowsTheRenderNodeAndTheOthersOverrideIt) {
    for (bool node : {false, true}) {
        EXPECT_EQ(ChooseRendering(RenderingSetting::kGpu, node), Rendering::kGpu) << node;
        EXPECT_EQ(ChooseRendering(RenderingSetting::kCpu, node), Rendering::kCpu) << node;
    }
    EXPECT_EQ(ChooseRendering(RenderingSetting::kAuto, true), Rendering::kGpu);
    EXPECT_EQ(ChooseRendering(RenderingSetting::kAuto, false), Rendering::kCpu);
}

TEST(RenderingChoice, ARenderNodeIsARenderDEntryOfTheFolder) {
    test::TempDir dri;
    EXPECT_FALSE(HasRenderNode(dri / "missing"));
    EXPECT_FALSE(HasRenderNode(dri.Path()));
    // A display-only card (KMS without a render node) is no GPU to draw with.
    test::WriteFile(dri / "card0", "");
    EXPECT_FALSE(HasRenderNode(dri.Path()));
    test::WriteFile(dri / "renderD128", "");
    EXPECT_TRUE(HasRenderNode(dri.Path()));
}

TEST(RenderingChoice, ARenderNodeTheUserMayNotOpenIsNone) {
    if (geteuid() == 0) GTEST_SKIP() << "root may open any node";
    test::TempDir dri;
    test::WriteFile(dri / "renderD128", "");
    // Mode 0 leaves the matching name in the folder but denies opening it, so the name alone does
    // not make a node.
    ASSERT_EQ(chmod((dri / "renderD128").c_str(), 0), 0);
    EXPECT_FALSE(HasRenderNode(dri.Path()));
}

}  // namespace
}  // namespace xyf
