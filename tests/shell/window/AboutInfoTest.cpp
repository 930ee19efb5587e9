/*
 * Checks the version text and the site addresses built for the about information.
 */
#include "shell/window/AboutInfo.h"
#include "protocol/ProgramVersion.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace xyf {
namespace {

TEST(AboutInfo, VersionHasFourUnpaddedNumbers) {
    EXPECT_EQ(VersionText(1, 0, 0, 0), "1.0.0.0");
    EXPECT_EQ(VersionText(12, 3, 45, 6789), "12.3.45.6789");
    // The build's own version, with the build number 0 where the version has three parts.
    const std::string own = ProgramVersionText();
    // rfind from position 0 can match only at the start, so this tests for a prefix: a project
    // version of 1.2.3 fits the text 1.2.3.0.
    EXPECT_EQ(own.rfind(XYF_PROJECT_VERSION, 0), 0u) << own;
    EXPECT_EQ(std::count(own.begin(), own.end(), '.'), 3) << own;
    const ProgramVersion v = OwnVersion();
    EXPECT_EQ(own, VersionText(v.major, v.minor, v.release, v.build));
}

// The home address already ends in a slash, so page names are appended without another one.
TEST(AboutInfo, SitePagesUnderTheHomeSite) {
    const std::string home = "http://home.test/";
    EXPECT_EQ(SitePageAddress(home, SitePage::kHome), "http://home.test/");
    EXPECT_EQ(SitePageAddress(home, SitePage::kAbout), "http://home.test/about");
    EXPECT_EQ(SitePageAddress(home, SitePage::kCommunity), "http://home.test/bbs/");
    EXPECT_EQ(SitePageAddress(home, SitePage::kHelp), "http://home.test/help");
}

}  // namespace
}  // namespace xyf
