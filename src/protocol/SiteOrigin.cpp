#include "protocol/SiteOrigin.h"

#include <algorithm>
#include <cctype>

namespace xyf {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Host characters we accept: letters, digits, '-', '.', '_' and a bracketed IPv6 address.
bool IsHost(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[')
        return host.size() > 2 && host.back() == ']' &&
               std::all_of(host.begin() + 1, host.end() - 1,
                           [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_'; });
}

}  // namespace

std::string SiteOriginOf(std::string_view address) {
    const std::size_t colon = address.find("://");
    if (colon == std::string_view::npos) return {};
    const std::string scheme = Lower(address.substr(0, colon));
    if (scheme != "http" && scheme != "https") return {};
    std::string_view authority = address.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    const std::size_t bracket = authority.rfind(']');
    const std::size_t portColon = authority.rfind(':');
    if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    if (!IsHost(host)) return {};
    std::string origin = scheme + "://" + Lower(host);
    if (port.empty()) return origin;
    if (!IsDigits(port) || port.size() > 5) return {};
    const unsigned long number = std::stoul(std::string(port));
    if (number == 0 || number > 65535) return {};
    const unsigned long defaultPort = scheme == "http" ? 80 : 443;
    if (number != defaultPort) origin += ":" + std::to_string(number);
    return origin;
}

bool IsSiteOrigin(std::string_view text) { return !text.empty() && SiteOriginOf(text) == text; }

}  // namespace xyf
