/*
 * Decides which texts may serve as profile names and lists the profiles on disk under that same
 * test, so a file whose name would be refused is not listed. The check stops at the first fault it
 * meets. File system failures while listing leave names out and are not reported.
 */
#include "profiles/ProfileNames.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace xyf {

namespace {

constexpr std::string_view kExtension = ".dat";

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        unsigned int cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        // i + n is the index of the sequence's last byte and must lie inside the text: E4 BD alone
        // needs index 2 in a text of size 2, so it fails.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The minimum catches overlong forms: C0 AF decodes to 0x2F, which is below 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

ProfileNameFault CheckProfileName(std::string_view name) {
    if (name.empty()) return ProfileNameFault::kEmpty;
    for (const char ch : name) {
        // Where char is signed, bytes from 0x80 up would be negative without the cast, and UTF-8
        // names would count as control characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return ProfileNameFault::kControlCharacter;
        if (std::string_view("\\/:*?\"<>|").find(ch) != std::string_view::npos)
            return ProfileNameFault::kForbiddenCharacter;
    }
    if (name.find_first_not_of('.') == std::string_view::npos) return ProfileNameFault::kDotsOnly;
    // Counts bytes, not characters: 251 are left for the name, so 84 three-byte characters (252)
    // are too long.
    if (name.size() + kExtension.size() > kMaxFileNameBytes) return ProfileNameFault::kTooLong;
    if (!ValidUtf8(name)) return ProfileNameFault::kNotText;
    return ProfileNameFault::kNone;
}

std::vector<std::string> ListProfileNames(const std::string& userDataFolder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(userDataFolder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view file = entry->d_name;
        if (file.size() <= kExtension.size() || !file.ends_with(kExtension)) continue;
        const std::string name(file.substr(0, file.size() - kExtension.size()));
        if (CheckProfileName(name) != ProfileNameFault::kNone) continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file is listed too.
        if (::stat((userDataFolder + "/" + std::string(file)).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace xyf
