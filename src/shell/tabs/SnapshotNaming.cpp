/*
 * Builds names and texts only: the disk is not touched, and whether a path is in use is asked
 * through the caller's `taken`. A game name is cut and cleaned, stamped with the time, then
 * numbered if it collides. A failed write's errno becomes text for the user.
 */
#include "shell/tabs/SnapshotNaming.h"

#include "platform/Utf8.h"
#include "profiles/GameLocation.h"

#include <cerrno>
#include <cstring>

namespace xyf {

namespace {

// Bytes of the game's part of a name: well inside the usual 255-byte limit with the rest.
constexpr std::size_t kGameNameMaxBytes = 120;

}  // namespace

std::string SnapshotFolder(const std::string& picturesFolder) {
    std::string folder = picturesFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/" + kSnapshotFolderName;
}

std::string SnapshotFileName(const std::string& game, const std::tm& localTime) {
    std::string clean(Utf8Prefix(game, kGameNameMaxBytes));
    // Each bad byte becomes one "_", so the length stays within the limit. The cast matters where
    // char is signed: UTF-8 bytes from 0x80 up would be negative, compare below 0x20 and be
    // replaced.
    for (char& c : clean)
        if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F) c = '_';
    if (!clean.empty() && clean.front() == '.') clean.front() = '_';
    if (clean.empty()) clean = "游戏";
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
    return clean + "_" + stamp + ".png";
}

std::string FreeSnapshotPath(const std::string& folder, const std::string& name,
                             const std::function<bool(const std::string& path)>& taken) {
    std::string path = folder + "/" + name;
    // The last dot splits the name, so "a.b.png" becomes "a.b-2.png". Without a dot the number
    // goes at the end.
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (int n = 2; taken(path); ++n) path = folder + "/" + stem + "-" + std::to_string(n) + extension;
    return path;
}

std::string SnapshotGameName(const std::string& location, const std::string& title) {
    return location.empty() ? title : CaptionFromLocation(location);
}

std::string SnapshotWriteFailure(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT: return "磁盘空间不足";
    case EACCES:
    case EPERM:
    case EROFS: return "没有写入该文件夹的权限";
    case ENOENT:
    case ENOTDIR: return "文件夹不存在";
    default: return std::strerror(err);
    }
}

}  // namespace xyf
