#pragma once
#include <optional>
#include <string>
#include <string_view>

// What a tab host needs to know of its account's network before its first page: the proxy,
// the user agent and whether it logs in again by itself. Shell to host, after registration.
namespace xyf {

// A proxy as the account page takes it: http://, https:// or socks5://, a host and a port.
struct ProxyAddress {
    std::string scheme;  // "http", "https" or "socks5"
    std::string host;    // a name, an IPv4 address, or an IPv6 address without its brackets
    int port = 0;

    // scheme://host:port, brackets around an IPv6 host.
    std::string Text() const;
    bool operator==(const ProxyAddress&) const = default;
};

// The address, or the reason (for the user, in Chinese) why the text is none. Blanks around it
// are ignored; user and password never go into the address (they are fields of their own).
struct ProxyParse {
    std::optional<ProxyAddress> address;
    std::string error;
};
ProxyParse ParseProxyAddress(std::string_view text);

// The proxy address with user and password for the network stack: scheme://user:pass@host:port,
// user and password percent-encoded. Without a user the plain address.
std::string ProxyUri(const ProxyAddress& address, const std::string& user, const std::string& password);

struct SessionSetup {
    bool relogin = true;      // log in again when the game's session ends
    std::string proxy{};      // empty: the system's network settings
    std::string proxyUser{};
    std::string proxyPassword{};
    std::string userAgent{};  // empty: the browser's own

    bool operator==(const SessionSetup&) const = default;
};

// Lines: relogin flag (1/0), proxy, proxy user, proxy password, user agent. A value that holds
// a line break is left out (empty).
std::string BuildSessionSetup(const SessionSetup& setup);
// Nothing unless the text has the five lines and a readable flag; a proxy that does not parse
// is dropped with its user and password.
std::optional<SessionSetup> ReadSessionSetup(std::string_view text);

}  // namespace xyf
