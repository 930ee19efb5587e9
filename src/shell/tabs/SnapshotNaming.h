#pragma once
#include <ctime>
#include <functional>
#include <string>

// Where a picture of a game page goes: a folder 星游坊 in the user's pictures folder, one file
// per picture named by the game and the time it was taken.
namespace xyf {

inline constexpr const char* kSnapshotFolderName = "星游坊";

// <pictures>/星游坊
std::string SnapshotFolder(const std::string& picturesFolder);

// "<game>_<YYYYMMDD>-<HHMMSS>.png". Characters a file name cannot hold or that would hide the
// file (slashes, control characters, a leading dot) become "_"; a long name is cut at a
// character boundary; an empty one reads "游戏".
std::string SnapshotFileName(const std::string& game, const std::tm& localTime);

// `folder`/`name`, or with "-2", "-3", ... before the extension while that name is taken.
std::string FreeSnapshotPath(const std::string& folder, const std::string& name,
                             const std::function<bool(const std::string& path)>& taken);

// The game a tab shows, for its picture's name: its catalogue location's last part, or the
// page title for a tab without one.
std::string SnapshotGameName(const std::string& location, const std::string& title);

// The reason a write failed, for the user (an errno value).
std::string SnapshotWriteFailure(int err);

}  // namespace xyf
