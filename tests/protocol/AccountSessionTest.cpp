#include "protocol/AccountSession.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

TEST(ProxyAddress, TakesTheThreeKindsWithHostAndPort) {
    struct Case {
        const char* text;
        ProxyAddress want;
    };
    for (const Case& c : {
             Case{"http://127.0.0.1:8080", {"http", "127.0.0.1", 8080}},
             Case{"  HTTPS://proxy.example.cn:443/ ", {"https", "proxy.example.cn", 443}},
             Case{"socks5://[::1]:1080", {"socks5", "::1", 1080}},
             Case{"socks5://my_proxy-1:1", {"socks5", "my_proxy-1", 1}},
             Case{"http://h:65535", {"http", "h", 65535}},
         }) {
        const ProxyParse parsed = ParseProxyAddress(c.text);
        ASSERT_TRUE(parsed.address) << c.text << ": " << parsed.error;
        EXPECT_EQ(*parsed.address, c.want) << c.text;
        EXPECT_TRUE(parsed.error.empty());
    }
    EXPECT_EQ(ParseProxyAddress("socks5://[::1]:1080").address->Text(), "socks5://[::1]:1080");
    EXPECT_EQ(ParseProxyAddress("HTTP://h:81/").address->Text(), "http://h:81");
}

TEST(ProxyAddress, RefusesMalformedTextsSayingWhy) {
    struct Case {
        const char* text;
        const char* why;
    };
    for (const Case& c : {
             Case{"", "代理地址为空"},
             Case{"127.0.0.1:8080", "开头"},
             Case{"ftp://h:21", "代理类型"},
             Case{"socks4://h:1080", "代理类型"},
             Case{"http://h", "缺少端口"},
             Case{"http://h:", "缺少端口"},
             Case{"http://:80", "缺少主机"},
             Case{"http://h:0", "端口"},
             Case{"http://h:65536", "端口"},
             Case{"http://h:80x", "端口"},
             Case{"http://h:-1", "端口"},
             Case{"http://user:pw@h:80", "用户名和密码"},
             Case{"http://h:80/path", "只能包含主机和端口"},
             Case{"http://h;rm -rf:80", "不允许的字符"},
             Case{"http://[::1:80", "缺少"},
             Case{"http://[zz]:80", "IPv6"},
         }) {
        const ProxyParse parsed = ParseProxyAddress(c.text);
        EXPECT_FALSE(parsed.address) << c.text;
        EXPECT_NE(parsed.error.find(c.why), std::string::npos) << c.text << " -> " << parsed.error;
    }
}

TEST(ProxyAddress, PutsUserAndPasswordEncodedIntoTheNetworkAddress) {
    const ProxyAddress a{"socks5", "127.0.0.1", 1080};
    EXPECT_EQ(ProxyUri(a, "", "ignored"), "socks5://127.0.0.1:1080");
    EXPECT_EQ(ProxyUri(a, "u", ""), "socks5://u@127.0.0.1:1080");
    EXPECT_EQ(ProxyUri(a, "张 三", "p@ss:/w"), "socks5://%E5%BC%A0%20%E4%B8%89:p%40ss%3A%2Fw@127.0.0.1:1080");
}

TEST(SessionSetup, GoesOverWholeAndRefusesOtherTexts) {
    const SessionSetup full{false, "http://127.0.0.1:3128", "pu", "pp", "Agent/1.0 (X11)"};
    EXPECT_EQ(ReadSessionSetup(BuildSessionSetup(full)), full);
    EXPECT_EQ(ReadSessionSetup(BuildSessionSetup(SessionSetup{})), SessionSetup{});

    // A value with a line break is left out instead of shifting the lines after it.
    SessionSetup broken = full;
    broken.proxyUser = "a\nb";
    SessionSetup sent = full;
    sent.proxyUser.clear();
    EXPECT_EQ(ReadSessionSetup(BuildSessionSetup(broken)), sent);

    // A proxy that does not parse goes with its user and password.
    const std::optional<SessionSetup> bad = ReadSessionSetup("1\nhttp://h\nu\np\nUA");
    ASSERT_TRUE(bad);
    EXPECT_EQ(*bad, (SessionSetup{true, "", "", "", "UA"}));

    // A CR in a value (which no sender writes) drops that value.
    EXPECT_EQ(ReadSessionSetup("1\nhttp://h:1\nu\r\np\nU\rA"), (SessionSetup{true, "http://h:1", "", "p", ""}));

    for (const char* text : {"", "1", "1\n\n\n", "2\n\n\n\n", "1\n\n\n\n\n", "yes\n\n\n\n"})
        EXPECT_FALSE(ReadSessionSetup(text)) << text;
}

}  // namespace
}  // namespace xyf
