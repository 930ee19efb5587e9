#pragma once
#include <string>
#include <string_view>

// The site a saved password belongs to: scheme, host and port of an address, as browsers tie
// saved logins to them.
namespace xyf {

// "scheme://host[:port]" of an http or https address: scheme and host in lower case, the
// scheme's default port left out, user name and password dropped. Empty for any other address
// (about:blank, data:, file:, text that is no address): such a page belongs to no site.
std::string SiteOriginOf(std::string_view address);

// True for a text that SiteOriginOf gives back unchanged (a stored or transmitted origin).
bool IsSiteOrigin(std::string_view text);

}  // namespace xyf
