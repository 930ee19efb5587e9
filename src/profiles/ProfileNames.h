#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace xyf {

// What is wrong with a profile name. A name is used as exactly one file name in the userdata
// folder, so nothing in it may lead elsewhere or fail to be a file name.
enum class ProfileNameFault {
    kNone,
    kEmpty,
    kForbiddenCharacter,  // \ / : * ? " < > |
    kControlCharacter,    // bytes 0-31 and 127
    kDotsOnly,            // ".", "..", "..." name folders or are hidden
    kTooLong,             // the name with ".dat" would not fit in one file name
    kNotText,             // not valid UTF-8
};

// The longest file name the file system takes, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

ProfileNameFault CheckProfileName(std::string_view name);

// The named profiles: regular files ending in ".dat" in the userdata folder whose names are
// valid profile names, without the ".dat", in byte order. A folder that is missing or cannot be
// read lists none.
std::vector<std::string> ListProfileNames(const std::string& userDataFolder);

}  // namespace xyf
