#include "protocol/SiteOrigin.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

TEST(SiteOriginTest, SchemeHostAndPortOfAnAddress) {
    struct Case { const char* address; const char* origin; };
    const Case cases[] = {
        {"http://127.0.0.1:8080/games/plain/", "http://127.0.0.1:8080"},
        {"HTTP://Game.Example.CN/login?x=1#top", "http://game.example.cn"},
        {"http://game.cn:80/", "http://game.cn"},          // default ports left out
        {"https://game.cn:443/a", "https://game.cn"},
        {"https://game.cn:80/a", "https://game.cn:80"},
        {"http://user:pw@game.cn:81/", "http://game.cn:81"},  // no user name or password
        {"http://evil.cn\\@game.cn/", "http://evil.cn"},     // a backslash ends the host, as browsers read it
        {"http://game.cn?next=http://x.cn", "http://game.cn"},
        {"http://[::1]:9000/x", "http://[::1]:9000"},
        {"http://[::1]/x", "http://[::1]"},
        // Pages that belong to no site, and text that is no address.
        {"about:blank", ""}, {"data:text/html,<form>", ""}, {"file:///home/a/login.html", ""},
        {"ftp://game.cn/", ""}, {"javascript:alert(1)", ""}, {"", ""}, {"game.cn/login", ""},
        {"http:///path", ""}, {"http://game.cn:99999/", ""}, {"http://game.cn:0/", ""}, {"http://game.cn:8x/", ""},
        {"http://ga me.cn/", ""}, {"http://game.cn\n/", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SiteOriginOf(c.address), c.origin) << c.address;
}

TEST(SiteOriginTest, OnlyAnOriginAsItIsWrittenCountsAsOne) {
    for (const char* yes : {"http://g.cn", "https://g.cn:8443", "http://127.0.0.1:8080"})
        EXPECT_TRUE(IsSiteOrigin(yes)) << yes;
    for (const char* no : {"", "0", "http://g.cn/", "HTTP://g.cn", "http://g.cn:80", "about:blank", "http://G.cn"})
        EXPECT_FALSE(IsSiteOrigin(no)) << no;
}

}  // namespace
}  // namespace xyf
