#pragma once
#include <string>

namespace xyf {

// Full path of the running executable (resolved through /proc/self/exe).
std::string ExecutablePath();
// Folder of the running executable, with a trailing slash.
std::string ProgramFolder();
// Folder part of a path, with a trailing slash ("" when the path has no slash).
std::string FolderOf(const std::string& path);
// The settings file of an executable: its extension, if any, replaced by ".ini".
std::string SettingsPathFor(const std::string& executablePath);

}  // namespace xyf
