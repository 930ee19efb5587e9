#include "platform/FileIo.h"

#include "platform/Error.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace xyf {

std::string FormatText(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

namespace {

std::string SystemReason(int err) { return std::strerror(err); }

[[noreturn]] void ThrowOpen(const std::string& path, int err) {
    throw Error(FormatText("Cannot open file \"%s\". %s", {path, SystemReason(err)}));
}

[[noreturn]] void ThrowCreate(const std::string& path, int err) {
    throw Error(FormatText("Cannot create file \"%s\". %s", {path, SystemReason(err)}));
}

// Reads fd to its end into data; false once data holds more than maxBytes. Throws on a read
// error. Closes fd either way.
bool ReadToEnd(int fd, const std::string& path, std::string& data, std::size_t maxBytes) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ThrowOpen(path, err);
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (data.size() > maxBytes) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

constexpr char kTempMarker[] = ".xyf-tmp-";
constexpr std::size_t kTempMarkerLength = sizeof kTempMarker - 1;

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The file a path names once every symbolic link on the last step is followed: the path itself
// when it is no link or cannot be read; the link's text when the link dangles (the write then
// creates the target). A relative link is taken from the link's folder. Nothing on a loop.
std::optional<std::string> FinalTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return current;
        link.resize(static_cast<std::size_t>(n));
        if (link.empty()) return current;
        if (link.front() == '/') {
            current = link;
        } else {
            const std::size_t slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
    }
    return std::nullopt;  // a loop of links: there is no file to replace
}

// The writer's process id from a temporary name "."+name+".xyf-tmp-"+PID+"-"+six characters.
std::optional<pid_t> TempFileWriter(std::string_view name) {
    if (name.size() < 2 || name.front() != '.') return std::nullopt;
    const std::size_t marker = name.rfind(kTempMarker);
    if (marker == std::string_view::npos || marker == 0) return std::nullopt;
    std::string_view rest = name.substr(marker + kTempMarkerLength);
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || rest.size() - dash - 1 != 6) return std::nullopt;
    pid_t pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    if (pid <= 0) return std::nullopt;
    return pid;
}

bool WriterIsRunning(pid_t pid) {
    // EPERM: the process exists but belongs to someone else.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ReadWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowOpen(path, errno);
    std::string data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    ReadToEnd(fd, path, data, data.max_size());
    return data;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    // Non-blocking, so that a FIFO without a writer answers at once; O_NOCTTY keeps a terminal
    // from becoming ours.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) ThrowOpen(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        ThrowOpen(path, err);
    }
    if (!S_ISREG(st.st_mode) || st.st_size < 0 || static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    // A file that grows while it is read is as much too large as one that was.
    if (!ReadToEnd(fd, path, data, maxBytes)) return std::nullopt;
    return data;
}

int CreateTempFileBeside(const std::string& target, std::string& tempPath) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // A long name is cut so that the temporary name stays within the file system's limit.
    const std::string name = target.substr(folder.size()).substr(0, 200);
    tempPath = folder + "." + name + kTempMarker + std::to_string(::getpid()) + "-XXXXXX";
    // mkostemp creates the file 0600: what is written is nobody else's business until it is done.
    return ::mkostemp(tempPath.data(), O_CLOEXEC);
}

int TryWriteFileAtomic(const std::string& path, std::string_view bytes, NewFileAccess access) {
    // Replace the file a link points to, not the link. The temporary file lives in the target's
    // folder so the rename never crosses file systems.
    const std::optional<std::string> final = FinalTarget(path);
    if (!final) return ELOOP;
    const std::string& target = *final;
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string tmp;
    int fd = CreateTempFileBeside(target, tmp);
    if (fd < 0) return errno;
    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else if (access == NewFileAccess::OwnerOnly) {
        mode = 0600;
    } else {
        mode = 0644 & ~CurrentUmask();
    }
    int err = 0;
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0 || ::fchmod(fd, mode) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        return err;
    }
    // Make the rename itself durable.
    int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes, NewFileAccess access) {
    if (const int err = TryWriteFileAtomic(path, bytes, access)) ThrowCreate(path, err);
}

void EnsureDirectory(const std::string& path, NewFileAccess access) {
    if (DirectoryExists(path)) return;
    if (::mkdir(path.c_str(), access == NewFileAccess::OwnerOnly ? 0700 : 0755) != 0) {
        const int err = errno;
        // EEXIST is fine only when someone else just made the folder, not when a file is in the way.
        if (err != EEXIST || !DirectoryExists(path))
            throw Error(FormatText("Cannot create folder \"%s\". %s", {path, SystemReason(err)}));
    }
}

int RemoveStaleTempFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    const int dfd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const std::optional<pid_t> writer = TempFileWriter(name);
        if (!writer || WriterIsRunning(*writer)) continue;
        struct stat st {};
        // Only regular files: a link or folder of that name is not ours.
        if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(dfd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace xyf
