#include "shell/tabs/TabHostStarter.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

const TabHostArgs kHost{"/bin/true", "7", "game\\"};

// Each start waits until the previous host registered, polling the tab count: a host whose
// registration arrives on the third poll holds the next start back exactly that long.
TEST(TabHostStarter, WaitsForEachRegistrationBeforeTheNextStart) {
    std::size_t tabs = 1, polls = 0;
    std::vector<std::size_t> tabsAtStart;
    TabHostStarter starter([&] {
        if (++polls % 3 == 0) ++tabs;
        return tabs;
    });
    EXPECT_EQ(starter.StartAll({kHost, kHost, kHost}), 3u);
    EXPECT_EQ(tabs, 3u);  // two waits ended by a registration; none after the last start
}

// A host that never registers does not hold the others back for longer than the bounded wait,
// and one that cannot start is skipped.
TEST(TabHostStarter, NeitherASilentHostNorAFailedStartStopsTheRest) {
    TabHostStarter silent([] { return std::size_t{1}; });
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(silent.StartAll({kHost, {"/nonexistent/xingyoufang", "7", "game\\"}, kHost}), 2u);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, kHostRegistrationWait);
    EXPECT_FALSE(TabHostStarter::Start({}));
}

}  // namespace
}  // namespace xyf
