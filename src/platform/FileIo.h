#pragma once
#include <string>
#include <string_view>

namespace xyf {

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Reads a whole file; throws Error "Cannot open file "%s". %s" when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);

// Replaces a file as a whole: writes a temporary file beside it, flushes it to disk and renames
// it over the old one, so a crash or a full disk leaves either the old or the new file.
// Throws Error "Cannot create file "%s". %s" on any failure; the old file is then untouched.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// Creates one folder (its parent must exist); throws Error "Cannot create folder "%s". %s".
void EnsureDirectory(const std::string& path);

}  // namespace xyf
