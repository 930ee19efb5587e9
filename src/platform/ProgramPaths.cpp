/*
 * Finds the running executable through /proc and cuts paths as plain text, without checking that
 * they exist.
 */
#include "platform/ProgramPaths.h"

#include <climits>
#include <unistd.h>

namespace xyf {

std::string ExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length comes from n.
    return std::string(buf, static_cast<size_t>(n));
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramFolder() { return FolderOf(ExecutablePath()); }

std::string SettingsPathFor(const std::string& executablePath) {
    auto slash = executablePath.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // This may find a dot in a folder name: in "/opt/v1.2/xyf" it lies before nameStart, so ".ini"
    // is appended to the whole path.
    auto dot = executablePath.rfind('.');
    // A leading dot (hidden file) is part of the name, not an extension.
    if (dot == std::string::npos || dot <= nameStart) return executablePath + ".ini";
    return executablePath.substr(0, dot) + ".ini";
}

}  // namespace xyf
