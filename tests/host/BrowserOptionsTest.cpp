/*
 * Checks that sets of browser option flags fold into one 32-bit mask, and that the mask follows
 * members being included or excluded after the defaults are built.
 */
#include "host/BrowserOptions.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

TEST(BrowserOptions, DefaultsAndFlagValues) {
    EXPECT_EQ(0x70u, DefaultDownloadOptions().Value());
    EXPECT_EQ(0x40084u, DefaultUserInterfaceOptions().Value());
    const std::pair<DownloadOption, std::uint32_t> download[] = {
        {DownloadOption::DLCTL_DLIMAGES, 0x10},
        {DownloadOption::DLCTL_NO_SCRIPTS, 0x80},
        {DownloadOption::DLCTL_URL_ENCODING_ENABLE_UTF8, 0x40000},
        {DownloadOption::DLCTL_FORCEOFFLINE, 0x10000000},
        {DownloadOption::DLCTL_OFFLINE, 0x80000000},
    };
    for (auto [option, flag] : download) EXPECT_EQ(flag, FlagOf(option)) << static_cast<int>(option);
    const std::pair<UserInterfaceOption, std::uint32_t> ui[] = {
        {UserInterfaceOption::DIALOG, 0x1},
        {UserInterfaceOption::ENABLE_FORMS_AUTOCOMPLETE, 0x4000},
        {UserInterfaceOption::ENABLE_INPLACE_NAVIGATION, 0x10000},
        {UserInterfaceOption::NO3DOUTERBORDER, 0x200000},
    };
    for (auto [option, flag] : ui) EXPECT_EQ(flag, FlagOf(option)) << static_cast<int>(option);
}

TEST(BrowserOptions, ValueFollowsTheMembers) {
    DownloadOptions options = DefaultDownloadOptions();
    options.Include(DownloadOption::DLCTL_NO_SCRIPTS);
    options.Include(DownloadOption::DLCTL_OFFLINE);
    options.Exclude(DownloadOption::DLCTL_VIDEOS);
    // The defaults 0x70 lose 0x20 with DLCTL_VIDEOS and gain 0x80 and 0x80000000, which makes
    // 0x800000D0. The sum starts from 0x10u so that it is unsigned throughout, as the top bit does
    // not fit a signed 32-bit int.
    EXPECT_EQ(0x10u + 0x40 + 0x80 + 0x80000000u, options.Value());
    EXPECT_TRUE(options.Has(DownloadOption::DLCTL_NO_SCRIPTS));
    EXPECT_FALSE(options.Has(DownloadOption::DLCTL_VIDEOS));
    // A set with no members folds to 0, so the 0x70 comes from DefaultDownloadOptions and not from
    // the type itself.
    EXPECT_EQ(0u, DownloadOptions{}.Value());
}

}  // namespace
}  // namespace xyf
