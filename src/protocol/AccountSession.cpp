#include "protocol/AccountSession.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace xyf {
namespace {

constexpr int kMaxPort = 65535;

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool IsV6Char(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

ProxyParse Fail(const char* why) { return {std::nullopt, why}; }

std::string PercentEncoded(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

}  // namespace

std::string ProxyAddress::Text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return scheme + "://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

ProxyParse ParseProxyAddress(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return Fail("代理地址为空");
    const std::size_t sep = text.find("://");
    if (sep == std::string_view::npos) return Fail("代理地址须以 http://、https:// 或 socks5:// 开头");
    std::string scheme(text.substr(0, sep));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https" && scheme != "socks5")
        return Fail("代理类型只能是 http、https 或 socks5");
    std::string_view rest = text.substr(sep + 3);
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.find('@') != std::string_view::npos) return Fail("代理的用户名和密码请填在各自的框中");
    if (rest.find_first_of("/?#") != std::string_view::npos) return Fail("代理地址只能包含主机和端口");
    ProxyAddress address;
    address.scheme = scheme;
    std::string_view portText;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return Fail("代理主机的 IPv6 地址缺少“]”");
        const std::string_view v6 = rest.substr(1, close - 1);
        if (v6.empty() || !std::all_of(v6.begin(), v6.end(), IsV6Char)) return Fail("代理主机的 IPv6 地址不正确");
        address.host = std::string(v6);
        rest = rest.substr(close + 1);
        if (rest.empty() || rest.front() != ':') return Fail("代理地址缺少端口");
        portText = rest.substr(1);
    } else {
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos) return Fail("代理地址缺少端口");
        const std::string_view host = rest.substr(0, colon);
        if (host.empty()) return Fail("代理地址缺少主机");
        if (!std::all_of(host.begin(), host.end(), IsHostChar) || host.front() == '.' || host.front() == '-')
            return Fail("代理主机名含有不允许的字符");
        address.host = std::string(host);
        portText = rest.substr(colon + 1);
    }
    if (portText.empty()) return Fail("代理地址缺少端口");
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Fail("代理端口须是 1 到 65535 的数字");
    const int port = std::stoi(std::string(portText));
    if (port < 1 || port > kMaxPort) return Fail("代理端口须是 1 到 65535 的数字");
    address.port = port;
    return {address, ""};
}

std::string ProxyUri(const ProxyAddress& address, const std::string& user, const std::string& password) {
    if (user.empty()) return address.Text();
    const std::string plain = address.Text();
    const std::size_t at = plain.find("://") + 3;
    std::string credentials = PercentEncoded(user);
    if (!password.empty()) credentials += ":" + PercentEncoded(password);
    return plain.substr(0, at) + credentials + "@" + plain.substr(at);
}

std::string BuildSessionSetup(const SessionSetup& setup) {
    auto field = [](const std::string& value) { return HasLineBreak(value) ? std::string() : value; };
    return std::string(setup.relogin ? "1" : "0") + "\n" + field(setup.proxy) + "\n" + field(setup.proxyUser) +
           "\n" + field(setup.proxyPassword) + "\n" + field(setup.userAgent);
}

std::optional<SessionSetup> ReadSessionSetup(std::string_view text) {
    // Empty lines count here: split by LF alone, keeping them.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (lines.size() != 5 || (lines[0] != "0" && lines[0] != "1")) return std::nullopt;
    SessionSetup setup;
    setup.relogin = lines[0] == "1";
    // Lines end at LF only; a CR left in a value is a break no sender writes.
    auto field = [](const std::string& value) { return HasLineBreak(value) ? std::string() : value; };
    if (!lines[1].empty() && ParseProxyAddress(lines[1]).address) {
        setup.proxy = lines[1];
        setup.proxyUser = field(lines[2]);
        setup.proxyPassword = field(lines[3]);
    }
    setup.userAgent = field(lines[4]);
    return setup;
}

}  // namespace xyf
