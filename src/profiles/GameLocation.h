#pragma once
#include <string>
#include <string_view>

namespace xyf {

// "F\G\" gives "G"; a text without backslash is given back unchanged.
std::string CaptionFromLocation(std::string_view location);

}  // namespace xyf
