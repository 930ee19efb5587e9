// The res URI lookup over arbitrary request paths and settings text: only this executable's own
// names are served, and nothing from the home-site setting leaves its attribute in the page.
#include "resources/Resources.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const std::string kExecutable = "/opt/星游坊 demo/xingyoufang";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // First line: the request path; the rest: the home-site setting.
    const std::size_t cut = text.find('\n');
    const std::string path = text.substr(0, cut);
    const std::string homeSite = cut == std::string::npos ? std::string() : text.substr(cut + 1);

    const xyf::ResourceReply reply = xyf::ServeResource(path, kExecutable, homeSite);
    const auto name = xyf::ResourceNameOf(path, kExecutable);
    if (reply.found && !name) std::abort();
    if (name) {
        // The name read back gives an address whose path names the same resource.
        const std::string address = xyf::ResourceAddress(kExecutable, *name);
        if (address.rfind("res://", 0) != 0) std::abort();
        if (xyf::ResourceNameOf(address.substr(6), kExecutable) != name) std::abort();
    }

    const std::string escaped = xyf::HtmlAttributeEscape(homeSite);
    if (escaped.find_first_of("\"<>") != std::string::npos) std::abort();
    if (reply.found && *name == xyf::kAdTopResource && reply.body.find(escaped) == std::string::npos) std::abort();
    return 0;
}
