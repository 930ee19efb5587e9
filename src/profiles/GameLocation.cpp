#include "profiles/GameLocation.h"

namespace xyf {

std::string CaptionFromLocation(std::string_view location) {
    std::string_view s = location;
    if (s.size() >= 2) {
        // From the second-to-last byte back: a trailing backslash does not count here.
        const std::size_t slash = s.rfind('\\', s.size() - 2);
        if (slash != std::string_view::npos) s.remove_prefix(slash + 1);
    }
    if (!s.empty() && s.back() == '\\') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace xyf
