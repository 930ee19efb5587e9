#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace xyf {

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Reads a whole file; throws Error "Cannot open file "%s". %s" when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);

// Reads a whole file only when it is a regular file of at most maxBytes. Nothing for anything
// else (a FIFO, a device, a folder, a larger file): it is not read, and opening a FIFO does not
// wait for a writer. Throws Error "Cannot open file "%s". %s" when it cannot be opened or read.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes);

// Writes all of bytes to fd, going on after interrupted and short writes; false on an error
// (errno tells which).
bool WriteAll(int fd, std::string_view bytes);

// Who may read a file or folder the program creates. Files and folders that hold game passwords
// are the user's own; everything else gets the usual mode less the umask.
enum class NewFileAccess {
    Usual,      // files 0644, folders 0755, less the umask
    OwnerOnly,  // files 0600, folders 0700
};

// Replaces a file as a whole: writes a temporary file beside it, flushes it to disk and renames
// it over the old one, so a crash or a full disk leaves either the old or the new file.
// A symbolic link is followed to its final target, which is replaced; the link stays. An
// existing file keeps its mode; a new one gets the mode of `access`. The temporary file is
// "."+name+".xyf-tmp-"+PID+"-"+six characters, readable by the owner only.
// Throws Error "Cannot create file "%s". %s" on any failure; the old file is then untouched.
void WriteFileAtomic(const std::string& path, std::string_view bytes,
                     NewFileAccess access = NewFileAccess::Usual);
// The same, saying a failure instead of throwing: 0, or the errno of the step that failed.
int TryWriteFileAtomic(const std::string& path, std::string_view bytes,
                       NewFileAccess access = NewFileAccess::Usual);

// A new, empty temporary file beside `target`, named as WriteFileAtomic names its own (so
// RemoveStaleTempFiles finds it after a crash), created 0600 and open for writing. Returns its
// descriptor and sets tempPath; -1 with errno set when it cannot be created.
int CreateTempFileBeside(const std::string& target, std::string& tempPath);

// Creates one folder (its parent must exist); throws Error "Cannot create folder "%s". %s".
// An existing folder is left as it is.
void EnsureDirectory(const std::string& path, NewFileAccess access = NewFileAccess::Usual);

// Deletes the temporary files that WriteFileAtomic left in a folder when its process died before
// renaming them (a crash, kill -9, power loss). Files of processes that still run are kept.
// Returns how many were deleted; a folder that cannot be read counts as none.
int RemoveStaleTempFiles(const std::string& folder);

}  // namespace xyf
