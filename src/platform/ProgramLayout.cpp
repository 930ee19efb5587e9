/*
 * Derives every file location from the executable's path and the user's base folders. LayoutFor
 * first asks IsInstalledExecutable, then either puts everything beside the executable or splits it
 * between the prefix and the XDG folders. An empty string stands for a folder that could not be
 * determined and is passed along as such, so code using a layout has to test for it. ThisProgram
 * keeps the result for the whole process, while CreateUserFolders is the step that touches the
 * disk to create folders.
 */
#include "platform/ProgramLayout.h"

#include "platform/FileIo.h"
#include "platform/ProgramPaths.h"

#include <cstdlib>

namespace xyf {

namespace {

// The folder above a folder given with its trailing slash ("/usr/bin/" -> "/usr/"); empty at "/".
std::string ParentOf(const std::string& folder) {
    if (folder.size() < 2) return {};
    // The trailing slash goes first; with it, FolderOf would return "/usr/bin/" unchanged.
    return FolderOf(folder.substr(0, folder.size() - 1));
}

std::string NameOf(const std::string& folder) {
    if (folder.size() < 2) return {};
    const std::string trimmed = folder.substr(0, folder.size() - 1);
    return trimmed.substr(trimmed.rfind('/') + 1);
}

std::string Under(const std::string& base) {
    // An empty base stays empty; otherwise a missing home would yield "/xingyoufang/" at the file
    // system root.
    return base.empty() ? std::string() : base + "/" + kProgramDirectoryName + "/";
}

// Creates every missing folder of an absolute path, each private to the user.
void CreatePrivatePath(const std::string& folder) {
    std::string path;
    std::size_t start = 1;
    while (start < folder.size()) {
        std::size_t slash = folder.find('/', start);
        if (slash == std::string::npos) slash = folder.size();
        path = folder.substr(0, slash);
        // Parents come first, since EnsureDirectory needs an existing parent. A doubled slash
        // gives an empty part, which is skipped: "/a//b/" creates "/a", then "/a//b".
        if (slash > start) EnsureDirectory(path, NewFileAccess::OwnerOnly);
        start = slash + 1;
    }
}

}  // namespace

std::string XdgFolder(const char* variable, const char* home, const char* defaultUnderHome) {
    // A relative value counts as unset, as XDG demands.
    if (variable && variable[0] == '/') return variable;
    if (home && home[0] == '/') {
        std::string base = home;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        // A home of "/" is dropped here, giving "/.config" instead of "//.config".
        return (base == "/" ? std::string() : base) + "/" + defaultUnderHome;
    }
    return {};
}

XdgBaseFolders XdgBaseFoldersFromEnvironment() {
    const char* home = std::getenv("HOME");
    return {XdgFolder(std::getenv("XDG_CONFIG_HOME"), home, ".config"),
            XdgFolder(std::getenv("XDG_DATA_HOME"), home, ".local/share"),
            XdgFolder(std::getenv("XDG_CACHE_HOME"), home, ".cache")};
}

bool IsInstalledExecutable(const std::string& executablePath) {
    const std::string folder = FolderOf(executablePath);
    if (NameOf(folder) != "bin") return false;
    const std::string prefix = ParentOf(folder);
    // For "/usr/bin/x" the prefix is "/usr/" and "/usr/share/xingyoufang" must exist. A bin folder
    // alone is not enough, so a portable copy in some "bin" stays portable.
    return !prefix.empty() && DirectoryExists(prefix + "share/" + kProgramDirectoryName);
}

ProgramLayout LayoutFor(const std::string& executablePath, const XdgBaseFolders& homes) {
    ProgramLayout layout;
    layout.executable = executablePath;
    const std::string folder = FolderOf(executablePath);
    if (!IsInstalledExecutable(executablePath)) {
        layout.resourceFolder = folder;
        layout.extensionFolder = folder + "webext";
        layout.settingsFile = SettingsPathFor(executablePath);
        layout.configFolder = layout.dataFolder = layout.cacheFolder = folder;
        return layout;
    }
    const std::string prefix = ParentOf(folder);
    layout.installed = true;
    layout.resourceFolder = prefix + "share/" + kProgramDirectoryName + "/";
    layout.extensionFolder = prefix + "lib/" + kProgramDirectoryName + "/webext";
    layout.configFolder = Under(homes.configHome);
    layout.dataFolder = Under(homes.dataHome);
    layout.cacheFolder = Under(homes.cacheHome);
    // Without a config folder the settings path stays empty rather than becoming a bare file name
    // relative to the working directory.
    if (!layout.configFolder.empty())
        layout.settingsFile = layout.configFolder + kProgramDirectoryName + ".ini";
    return layout;
}

const ProgramLayout& ThisProgram() {
    // Built on the first call; later changes to HOME or the XDG variables have no effect.
    static const ProgramLayout layout = LayoutFor(ExecutablePath(), XdgBaseFoldersFromEnvironment());
    return layout;
}

void CreateUserFolders(const ProgramLayout& layout) {
    if (!layout.installed) return;
    for (const std::string* folder : {&layout.configFolder, &layout.dataFolder, &layout.cacheFolder})
        if (!folder->empty()) CreatePrivatePath(*folder);
}

}  // namespace xyf
