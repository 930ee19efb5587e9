/*
 * Carries out the per-tab extras by reading a tab's state from ShellProtocol and posting the
 * change back through it. Tab positions are checked against the current list first, so a stale
 * index does nothing. Zoom levels of game tabs also go to the profile through GameZoomLevels. A
 * snapshot ends in a callback that uses this object, which must therefore still exist when the
 * answer arrives.
 */
#include "shell/controller/TabComforts.h"

#include "platform/Error.h"
#include "platform/FileIo.h"
#include "protocol/Messages.h"
#include "protocol/ZoomLevels.h"
#include "shell/tabs/SnapshotNaming.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>

namespace xyf {

TabComforts::TabComforts(ShellProtocol& protocol, ProfileStore& profile, GameLists& lists, Ui ui)
    : protocol_(protocol), zoomLevels_(profile, lists), ui_(std::move(ui)) {
    picturesFolder = []() -> std::optional<std::string> {
        const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
        if (!folder || !*folder) return std::nullopt;
        return std::string(folder);
    };
    localTime = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    };
}

void TabComforts::ToggleMute(int index) {
    if (ValidIndex(index)) protocol_.SetMuted(index, !protocol_.Tabs()[index].muted);
}

bool TabComforts::Muted(int index) const { return ValidIndex(index) && protocol_.Tabs()[index].muted; }

bool TabComforts::AllMuted() const {
    const auto& tabs = protocol_.Tabs();
    // all_of is true for an empty list, so without the first test a shell with no tabs would
    // report everything muted.
    return !tabs.empty() && std::all_of(tabs.begin(), tabs.end(), [](const ShellTab& t) { return t.muted; });
}

void TabComforts::ToggleMuteAll() {
    // The target is settled once, before the loop, so the loop's own changes can't flip it midway.
    // With tabs muted, sounding, muted it is true and only the second tab gets a command; with all
    // three muted it is false and all three do.
    const bool mute = !AllMuted();
    for (int i = 0; i < static_cast<int>(protocol_.Tabs().size()); ++i)
        if (protocol_.Tabs()[i].muted != mute) protocol_.SetMuted(i, mute);
}

bool TabComforts::ZoomKey(std::int64_t key) {
    const int index = protocol_.ActiveIndex();
    if (!ValidIndex(index)) return false;
    const ShellTab& tab = protocol_.Tabs()[index];
    int level = tab.zoom;
    if (key == SHELL_KEY_ZOOM_IN) level = ZoomIn(level);
    else if (key == SHELL_KEY_ZOOM_OUT) level = ZoomOut(level);
    else if (key == SHELL_KEY_ZOOM_RESET) level = kDefaultZoomPercent;
    else return false;
    protocol_.SetZoom(index, level);
    if (ui_.note) ui_.note(FormatText(kZoomNoteText, {std::to_string(level)}), kZoomNoteTime);
    if (!KeepsZoom(tab)) return true;
    try {
        zoomLevels_.Keep(tab.location, level);
    } catch (const Error& e) {
        // The page is already zoomed at this point, so a failed save is only reported and the key
        // still counts as handled.
        if (ui_.error) ui_.error(e.what());
    }
    return true;
}

int TabComforts::StartZoom(const ShellTab& tab) const {
    return KeepsZoom(tab) ? zoomLevels_.Level(tab.location) : kDefaultZoomPercent;
}

void TabComforts::Snapshot(int index) {
    if (!ValidIndex(index)) return;
    // Captures only this, and is itself copied into the reply callback below, which can run after
    // this call has returned.
    const auto failed = [this](const std::string& why) {
        if (ui_.error) ui_.error(FormatText(kSnapshotFailedText, {why}));
    };
    const std::optional<std::string> pictures = picturesFolder ? picturesFolder() : std::nullopt;
    if (!pictures) {
        failed(kNoPicturesFolderText);
        return;
    }
    const std::string folder = SnapshotFolder(*pictures);
    try {
        // The parent is ensured before its subfolder, and both before a free name is looked for in
        // it.
        EnsureDirectory(*pictures);
        EnsureDirectory(folder);
    } catch (const Error& e) {
        failed(e.what());
        return;
    }
    const ShellTab& tab = protocol_.Tabs()[index];
    const std::string path = FreeSnapshotPath(
        folder, SnapshotFileName(SnapshotGameName(tab.connection != 0 ? tab.location : "", tab.title), localTime()),
        // Anything at the name counts, a link or a folder too: the picture never goes through or over it.
        [](const std::string& p) {
            struct stat st {};
            return ::lstat(p.c_str(), &st) == 0;
        });
    // No result means the host gave no answer. A negative one carries a negated error number, so
    // -28 reaches SnapshotWriteFailure as 28. Whatever is neither negative nor SNAPSHOT_SAVED is
    // told as a missing picture. The path is captured by value because the local is gone by then.
    protocol_.Snapshot(index, path, [this, path, failed](std::optional<std::int64_t> result) {
        if (!result) failed(kSnapshotUnansweredText);
        else if (*result == SNAPSHOT_SAVED) {
            if (ui_.note) ui_.note(FormatText(kSnapshotSavedText, {path}), kSnapshotNoteTime);
        } else if (*result < 0) failed(SnapshotWriteFailure(static_cast<int>(-*result)));
        else failed(kNoPictureText);
    });
}

}  // namespace xyf
