/*
 * Picks the choosers' starting folder; through the error_code, a path that cannot be examined
 * counts as missing instead of throwing.
 */
#include "shell/accounts/AccountFileFolder.h"

#include <filesystem>
#include <system_error>

namespace xyf {

std::string AccountFileFolder(const std::string& documents, const std::string& home) {
    std::error_code ec;
    if (!documents.empty() && std::filesystem::is_directory(documents, ec)) return documents;
    return home;
}

}  // namespace xyf
