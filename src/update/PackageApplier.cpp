/*
 * Installs a signed update archive into the program folder in steps that a later start can
 * complete. The bytes pass the signature check and a read-only inspection, are unpacked into a
 * staging folder, and are then moved into place by rename. A marker file written between unpacking
 * and moving carries the state across runs: without it the staged files are discarded, with it the
 * remaining moves are carried out. Inspection and unpacking apply the same path rules. Paths are
 * joined as plain strings, so the program folder must be passed with its trailing slash.
 */
#include "update/PackageApplier.h"

#include "platform/Error.h"
#include "platform/FileIo.h"
#include "platform/ProgramPaths.h"
#include "protocol/Payloads.h"
#include "settings/IniFile.h"
#include "update/UpdateCheck.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace xyf {
namespace {

// Unpacked, a package may not grow past this.
constexpr std::uint64_t kMaxUnpackedBytes = 1024ull * 1024 * 1024;

// Lets unique_ptr release the libarchive handle on every early return.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// The handle reads straight from the caller's bytes, so the package must outlive it. Null means
// that the handle could not be created or the bytes were not recognised.
ArchivePtr OpenPackage(std::string_view package) {
    ArchivePtr a(archive_read_new());
    if (!a) return a;
    archive_read_support_format_tar(a.get());
    archive_read_support_filter_all(a.get());
    if (archive_read_open_memory(a.get(), package.data(), package.size()) != ARCHIVE_OK) a.reset();
    return a;
}

// Keeps empty steps so that CleanPath can refuse them: "a//b" gives "a", "" and "b", and "a/"
// gives "a" and "". An empty path gives one empty step, so the result always has a front.
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The entry's path with any leading "./" and a directory's trailing "/" removed; a problem
// text when the path may not be written into the program folder.
std::string CleanPath(const char* raw, bool directory, std::string& clean, const PackageRules& rules) {
    if (!raw) return "an entry without a name";
    std::string path = raw;
    if (path.empty()) return "an entry without a name";
    if (path.front() == '/') return "an absolute path: " + path;
    while (path.starts_with("./")) path.erase(0, 2);
    // The archive's own root, such as "./", ends up empty here and is accepted with an empty clean
    // path, which callers skip. A regular file keeps a trailing slash and is refused below for its
    // empty step.
    if (directory) {
        while (!path.empty() && path.back() == '/') path.pop_back();
        if (path.empty() || path == ".") {
            clean.clear();
            return {};
        }
    }
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return "a control character in a name";
    const std::vector<std::string> parts = Split(path);
    for (const std::string& part : parts) {
        if (part.empty() || part == ".") return "an empty or '.' step in " + path;
        if (part == "..") return "a '..' step in " + path;
    }
    const std::string& top = parts.front();
    // These names are reserved only as the first step, while the settings name is reserved only
    // for a file directly in the program folder: "sub/" plus that name passes this test.
    if (top == "userdata") return "user data: " + path;
    if (top == kStagingFolder) return "the staging folder: " + path;
    if (parts.size() == 1 && !rules.settingsName.empty() && top == rules.settingsName) return "the settings file: " + path;
    // These names are refused at any depth and for folders as well, so "maps/update.d/a.png" fails
    // on its middle step.
    for (const std::string& part : parts) {
        if (part.ends_with(".dat")) return "user data: " + path;
        if (part == "games.xml") return "the catalogue: " + path;
        if (part.starts_with("update.")) return "an update file: " + path;
    }
    clean = path;
    return {};
}

std::optional<long> ManifestVersion(const std::string& text) {
    // [Package] Version=N; the manifest is tiny, so a line scan is enough.
    bool inPackage = false;
    for (std::string line : SplitLines(text)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Keys count only inside [Package]; another section header switches the scan off
            // again.
            inPackage = line == "[Package]";
            continue;
        }
        // The first Version line decides, whatever the parser makes of it. "Version=12" passes
        // "12" on, as the prefix is 8 characters long.
        if (inPackage && line.starts_with("Version=")) return ParseIniInteger(line.substr(8));
    }
    return std::nullopt;
}

// Opens the path just to flush it. For a folder this writes out its entries, which flushing the
// files inside does not guarantee.
bool SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Creates each step of the relative path in turn, so root must end in a slash. Only folders
// created by this call are added to made, spelled without a trailing slash.
bool MakeDirs(const std::string& root, const std::string& relative, std::set<std::string>* made = nullptr) {
    std::string path = root;
    for (const std::string& part : Split(relative)) {
        path += part;
        if (::mkdir(path.c_str(), 0755) != 0) {
            // The errno of mkdir is tested before lstat can overwrite it. lstat does not follow
            // links, so a link to a folder counts as something in the way.
            struct stat st {};
            // An existing folder is fine; a link or a file in the way is not.
            if (errno != EEXIST || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        } else if (made) {
            made->insert(path);
        }
        path += '/';
    }
    return true;
}

// "a/b/c.png" gives "a/b"; a name without a slash gives an empty string, meaning the root itself.
std::string ParentOf(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// Errors are dropped: a folder that could not be removed stays for a later call to deal with.
void RemoveTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Staging lies inside the program folder, which normally keeps both on one file system, as rename
// requires.
std::string StagingPath(const std::string& programFolder) { return programFolder + kStagingFolder + "/"; }

// Unpacks the inspected package into the staging folder, every file flushed to disk.
bool Unpack(std::string_view package, const std::string& staging, const PackageRules& rules, std::string& problem) {
    ArchivePtr a = OpenPackage(package);
    if (!a) {
        problem = "cannot read the package";
        return false;
    }
    // Collects the folders that receive entries, so that they can be flushed once after the last
    // file.
    std::set<std::string> folders{staging};
    archive_entry* entry = nullptr;
    int r = ARCHIVE_OK;
    std::vector<char> buffer(64 * 1024);
    while ((r = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        const bool directory = archive_entry_filetype(entry) == AE_IFDIR;
        std::string path;
        // The names are cleaned again because this is a second pass over the archive, and the
        // cleaned form is what gets joined to the staging path.
        if (std::string unsafe = CleanPath(archive_entry_pathname(entry), directory, path, rules); !unsafe.empty()) {
            problem = unsafe;
            return false;
        }
        if (path.empty()) continue;
        if (directory) {
            if (!MakeDirs(staging, path, &folders)) {
                problem = "cannot create " + path;
                return false;
            }
            continue;
        }
        const std::string parent = ParentOf(path);
        // An archive need not list a folder before the files in it, so missing parents are created
        // here.
        if (!parent.empty() && !MakeDirs(staging, parent, &folders)) {
            problem = "cannot create " + parent;
            return false;
        }
        folders.insert(staging + parent);
        // Only the question whether anyone may execute the file is taken from the archive: 0700
        // becomes 0755 and 0640 becomes 0644. Set-id and write bits for others are not carried
        // over.
        const mode_t mode = (archive_entry_perm(entry) & 0111) ? 0755 : 0644;
        const std::string target = staging + path;
        // O_EXCL makes an already existing target an error instead of overwriting it, and
        // O_NOFOLLOW refuses a link as the last step.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) {
            problem = "cannot create " + target + ": " + std::strerror(errno);
            return false;
        }
        bool ok = true;
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
            if (n == 0) break;
            if (n < 0 || !WriteAll(fd, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
                ok = false;
                break;
            }
        }
        // fchmod sets the exact mode, since the umask may have removed bits at open. The close on
        // the next line stands before "&& ok" so that it also runs after a failed write.
        ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            problem = "cannot write " + target;
            return false;
        }
    }
    // Any result other than a clean end stops the loop, so a libarchive warning counts as failure
    // too.
    if (r != ARCHIVE_EOF) {
        problem = "cannot read the package";
        return false;
    }
    // Folder entries are flushed before success is returned, and the marker is written only after
    // that, so a marker stands for files already on disk.
    for (const std::string& folder : folders)
        if (!SyncPath(folder, O_RDONLY | O_DIRECTORY)) {
            problem = "cannot flush " + folder;
            return false;
        }
    return true;
}

// Moves the staged files listed in the marker into place; a file already moved is skipped,
// so a second run after a crash finishes the first.
bool MoveIntoPlace(const std::string& programFolder, const std::vector<std::string>& files, int stopAfterMoves) {
    const std::string staging = StagingPath(programFolder);
    std::set<std::string> folders{programFolder};
    int moves = 0;
    for (const std::string& file : files) {
        const std::string from = staging + file;
        // A missing source is taken as moved by an earlier run. This makes the function repeatable
        // with the same list.
        if (!FileExists(from)) continue;
        // With a limit of 2 and three staged files, two are moved and the third stops the run. The
        // default of -1 never stops.
        if (stopAfterMoves >= 0 && moves == stopAfterMoves) return false;
        const std::string parent = ParentOf(file);
        if (!parent.empty()) {
            if (!MakeDirs(programFolder, parent)) return false;
            folders.insert(programFolder + parent);
        }
        // rename replaces an existing target in one step, so the old or the new file is there at
        // each moment, and it also works for the executable of a running program.
        if (::rename(from.c_str(), (programFolder + file).c_str()) != 0) return false;
        ++moves;
    }
    // The moves are already done, so a failed flush does not change the result.
    for (const std::string& folder : folders) SyncPath(folder, O_RDONLY | O_DIRECTORY);
    return true;
}

std::vector<std::string> MarkerFiles(const std::string& text) {
    std::vector<std::string> files = SplitLines(text);
    // Each name in the marker ends in LF, so splitting may leave an empty last line, which names
    // no file.
    std::erase(files, std::string());
    return files;
}

void SetProblem(std::string* out, const std::string& text) {
    if (out) *out = text;
}

}  // namespace

// Walks the archive once and stops at the first problem with ok still false. Files are listed in
// archive order except the executable, which is held back and appended at the end. The version is
// judged after the whole walk, because the manifest may stand anywhere in the archive.
PackageContents InspectPackage(std::string_view package, const PackageRules& rules) {
    PackageContents contents;
    ArchivePtr a = OpenPackage(package);
    if (!a) {
        contents.problem = "not a package";
        return contents;
    }
    std::set<std::string> seen;
    std::optional<long> version;
    bool hasExecutable = false;
    std::uint64_t unpacked = 0;
    archive_entry* entry = nullptr;
    int r = ARCHIVE_OK;
    while ((r = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        const mode_t type = archive_entry_filetype(entry);
        const bool directory = type == AE_IFDIR;
        const char* name = archive_entry_pathname(entry);
        // A hard link is recognised by its link field, as its file type alone need not show it.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || type == AE_IFLNK) {
            contents.problem = std::string("a link: ") + (name ? name : "");
            return contents;
        }
        if (type != AE_IFREG && !directory) {
            contents.problem = std::string("a special file: ") + (name ? name : "");
            return contents;
        }
        std::string path;
        if (std::string problem = CleanPath(name, directory, path, rules); !problem.empty()) {
            contents.problem = problem;
            return contents;
        }
        // Folders are checked but not listed; moving a file creates the folders it needs.
        if (directory || path.empty()) continue;
        // Compares cleaned paths, so "a.png" and "./a.png" count as the same file.
        if (!seen.insert(path).second) {
            contents.problem = "a file twice: " + path;
            return contents;
        }
        // A size that is zero, negative or not stated adds nothing; casting a negative one would
        // give a huge number.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0)
            unpacked += static_cast<std::uint64_t>(archive_entry_size(entry));
        if (unpacked > kMaxUnpackedBytes) {
            contents.problem = "too large";
            return contents;
        }
        if (path == kPackageManifest) {
            std::string text;
            char buffer[4096];
            la_ssize_t n = 0;
            while ((n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0 && text.size() < 65536)
                text.append(buffer, static_cast<std::size_t>(n));
            // Leaving the loop here keeps r at ARCHIVE_OK, so the test for ARCHIVE_EOF below
            // reports a damaged archive.
            if (n < 0) break;
            version = ManifestVersion(text);
            continue;
        }
        // Compares the whole path, so only a file directly in the program folder is treated as the
        // executable.
        if (path == rules.executableName) {
            hasExecutable = true;
            continue;
        }
        contents.files.push_back(path);
    }
    if (r != ARCHIVE_EOF) {
        contents.problem = "a damaged archive";
        return contents;
    }
    if (!version) {
        contents.problem = "no manifest version";
        return contents;
    }
    contents.version = *version;
    // An equal version is refused too: with own version 7, 7 fails and 8 passes. This also stops
    // an older signed package from being installed again.
    if (*version <= rules.ownVersion) {
        contents.problem = "version " + std::to_string(*version) + " is not above " + std::to_string(rules.ownVersion);
        return contents;
    }
    if (hasExecutable) contents.files.push_back(rules.executableName);
    // A package holding only its manifest, or only folders besides it, ends here.
    if (contents.files.empty()) {
        contents.problem = "no files";
        return contents;
    }
    contents.ok = true;
    return contents;
}

ApplyOutcome ApplyPackage(const std::string& programFolder, std::string_view package, std::string_view signature,
                          const MinisignPublicKey& key, const PackageRules& rules, std::string* problem,
                          int stopAfterMoves) {
    // The signature comes first, so libarchive sees the bytes only once they match the key.
    const SignatureCheck check = VerifyMinisign(package, signature, key);
    if (check != SignatureCheck::Valid) {
        SetProblem(problem, std::string("signature: ") + SignatureCheckName(check));
        return ApplyOutcome::Refused;
    }
    const PackageContents contents = InspectPackage(package, rules);
    if (!contents.ok) {
        SetProblem(problem, contents.problem);
        return ApplyOutcome::Refused;
    }
    const std::string staging = StagingPath(programFolder);
    // Leftovers of an earlier attempt would make the mkdir below fail.
    RemoveTree(staging);
    std::string why;
    // When mkdir fails, Unpack does not run and why stays empty, which selects the general message
    // below.
    if (::mkdir(staging.c_str(), 0700) != 0 || !Unpack(package, staging, rules, why)) {
        SetProblem(problem, why.empty() ? "cannot create the staging folder" : why);
        RemoveTree(staging);
        return ApplyOutcome::Failed;
    }
    std::string list;
    // The marker holds the names in moving order, so a resumed run also moves the executable last.
    for (const std::string& file : contents.files) list += file + "\n";
    try {
        WriteFileAtomic(staging + kStagingMarker, list);
    } catch (const Error& e) {
        SetProblem(problem, e.what());
        RemoveTree(staging);
        return ApplyOutcome::Failed;
    }
    // From here on the staging folder must survive a failure: together with its marker it lets
    // FinishInterruptedApply move the rest.
    if (!MoveIntoPlace(programFolder, contents.files, stopAfterMoves)) {
        SetProblem(problem, "stopped while moving files into place");
        return ApplyOutcome::Interrupted;
    }
    // Also removes the unpacked manifest, which is not in the list and so was never moved.
    RemoveTree(staging);
    return ApplyOutcome::Applied;
}

StagingOutcome FinishInterruptedApply(const std::string& programFolder) {
    const std::string staging = StagingPath(programFolder);
    if (!DirectoryExists(staging)) return StagingOutcome::NoStaging;
    // No marker means that no file had been moved yet, so the program folder is unchanged and the
    // partial copy can go.
    if (!FileExists(staging + kStagingMarker)) {
        RemoveTree(staging);
        return StagingOutcome::Removed;
    }
    std::string marker;
    try {
        marker = ReadWholeFile(staging + kStagingMarker);
    } catch (const Error&) {
        return StagingOutcome::NoStaging;  // unreadable now: left for a later start
    }
    // When a move fails, the folder and its marker stay, so a later call can try again.
    if (!MoveIntoPlace(programFolder, MarkerFiles(marker), -1)) return StagingOutcome::NoStaging;
    RemoveTree(staging);
    return StagingOutcome::Finished;
}

ApplyOutcome ApplyPendingPackage(const std::string& programFolder, const MinisignPublicKey& key,
                                 const PackageRules& rules, std::string* problem) {
    const std::string packagePath = programFolder + kInstallerFile;
    const std::string signaturePath = programFolder + kInstallerSignatureFile;
    // Stays Refused when reading either file throws Error, as ApplyPackage is then not reached.
    ApplyOutcome outcome = ApplyOutcome::Refused;
    try {
        // The bytes checked are the bytes applied: both come from this one read.
        const std::string package = ReadWholeFile(packagePath);
        const std::string signature = ReadWholeFile(signaturePath);
        outcome = ApplyPackage(programFolder, package, signature, key, rules, problem);
    } catch (const Error& e) {
        SetProblem(problem, e.what());
    }
    ::unlink(packagePath.c_str());
    ::unlink(signaturePath.c_str());
    return outcome;
}

// Cuts both paths to their last step, because package paths are relative to the program folder:
// "/opt/app/prog" gives "prog". A path without a slash is used whole.
PackageRules RulesForProgram(const std::string& executablePath, long ownVersion) {
    PackageRules rules;
    const std::size_t slash = executablePath.rfind('/');
    rules.executableName = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    const std::string settings = SettingsPathFor(executablePath);
    const std::size_t settingsSlash = settings.rfind('/');
    rules.settingsName = settingsSlash == std::string::npos ? settings : settings.substr(settingsSlash + 1);
    rules.ownVersion = ownVersion;
    return rules;
}

}  // namespace xyf
