/*
 * Settles GPU or CPU drawing in two steps: the setting's text is trimmed and lowercased into a
 * setting, then an explicit choice wins and auto follows a scan of the device folder.
 */
#include "host/RenderingChoice.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <memory>

namespace xyf {

RenderingSetting ReadRenderingSetting(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    std::string word;
    // The cast keeps tolower defined for bytes above 127, which are negative where char is signed.
    for (char c : text) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "gpu") return RenderingSetting::kGpu;
    if (word == "cpu") return RenderingSetting::kCpu;
    return RenderingSetting::kAuto;
}

Rendering ChooseRendering(RenderingSetting setting, bool renderNodePresent) {
    switch (setting) {
        case RenderingSetting::kGpu:
            return Rendering::kGpu;
        case RenderingSetting::kCpu:
            return Rendering::kCpu;
        case RenderingSetting::kAuto:
            break;
    }
    // Reached for auto only; the explicit settings have returned above and ignore
    // renderNodePresent.
    return renderNodePresent ? Rendering::kGpu : Rendering::kCpu;
}

bool HasRenderNode(const std::string& driFolder) {
    // The deleter closes the directory on each way out, and unique_ptr does not call it when
    // opendir gave null.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(driFolder.c_str()), closedir);
    if (!dir) return false;
    while (dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        // "card0" is passed over here, while "renderD128" goes on to the access check.
        if (!name.starts_with("renderD")) continue;
        // A node the user is not allowed to open (not in its group) leaves Mesa on software GL.
        if (access((driFolder + "/" + entry->d_name).c_str(), R_OK | W_OK) == 0) return true;
    }
    return false;
}

Rendering RenderingForThisMachine(std::string_view settingText) {
    const RenderingSetting setting = ReadRenderingSetting(settingText);
    // Only auto needs to look at the machine.
    return ChooseRendering(setting, setting == RenderingSetting::kAuto && HasRenderNode());
}

const char* RenderingName(Rendering rendering) { return rendering == Rendering::kCpu ? "cpu" : "gpu"; }

}  // namespace xyf
