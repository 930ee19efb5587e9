#pragma once
#include "profiles/GameLists.h"
#include "profiles/GameZoom.h"
#include "profiles/ProfileStore.h"
#include "shell/tabs/ShellProtocol.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace xyf {

// How long the status bar shows what the shell itself tells there.
inline constexpr std::chrono::milliseconds kZoomNoteTime{2000};
inline constexpr std::chrono::milliseconds kSnapshotNoteTime{8000};

inline constexpr const char* kZoomNoteText = "缩放：%s%";
inline constexpr const char* kSnapshotSavedText = "截图已保存到 %s";
inline constexpr const char* kSnapshotFailedText = "截图失败：%s";
inline constexpr const char* kNoPicturesFolderText = "找不到图片文件夹";
inline constexpr const char* kNoPictureText = "游戏页面没有给出图像";
inline constexpr const char* kSnapshotUnansweredText = "游戏未响应";

// What a tab offers besides its page: muting it, zooming a game's page (kept per game in the
// profile), and a picture of the page in the user's pictures folder. Nothing here waits on a
// host: commands are posted, the picture's answer comes later.
class TabComforts {
public:
    struct Ui {
        // A short text in the status bar for a while.
        std::function<void(const std::string& text, std::chrono::milliseconds time)> note;
        std::function<void(const std::string& text)> error;
    };

    TabComforts(ShellProtocol& protocol, ProfileStore& profile, GameLists& lists, Ui ui);

    // The speaker mark and "静音".
    void ToggleMute(int index);
    bool Muted(int index) const;
    // "全部静音" mutes every tab unless all are muted; then "取消全部静音" lets them all sound.
    void ToggleMuteAll();
    bool AllMuted() const;

    // SHELL_KEY_ZOOM_* on the active tab: the page's zoom steps, the status bar tells the level,
    // and a game's level is kept for its next launch. False for another key.
    bool ZoomKey(std::int64_t key);
    // The level a new tab starts with.
    int StartZoom(const ShellTab& tab) const;

    // "截图": the tab's visible page into <pictures>/星游坊; where it went, or why not, is told.
    void Snapshot(int index);

    // The user's pictures folder; none when the desktop names none. Tests set their own.
    std::function<std::optional<std::string>()> picturesFolder;
    std::function<std::tm()> localTime;

private:
    bool ValidIndex(int index) const { return index >= 0 && index < static_cast<int>(protocol_.Tabs().size()); }
    // A game tab (its own host process) keeps its level per location.
    static bool KeepsZoom(const ShellTab& tab) { return tab.connection != 0 && !tab.location.empty(); }

    ShellProtocol& protocol_;
    GameZoomLevels zoomLevels_;
    Ui ui_;
};

}  // namespace xyf
