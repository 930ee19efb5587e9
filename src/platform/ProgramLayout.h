#pragma once
#include <string>

namespace xyf {

// Where the program's own files and the user's files lie.
//
// Portable: everything beside the executable (the build folder, or any folder the program was
// unpacked to). Installed: the executable lies in a folder named "bin" of a prefix that holds
// "share/xingyoufang/"; the program's read-only files are found under that prefix, the user's
// files in the XDG folders. Nothing else tells the two apart, so a portable copy keeps its files
// beside it wherever it lies.
struct ProgramLayout {
    bool installed = false;
    std::string executable;       // full path
    std::string resourceFolder;   // holds skin/; trailing slash
    std::string extensionFolder;  // the web process extension's folder; no trailing slash
    std::string settingsFile;     // xingyoufang.ini (portable: named after the executable)
    std::string configFolder;     // the settings file's folder; trailing slash
    std::string dataFolder;       // profiles, userdata/, games.xml, user.dat; trailing slash
    std::string cacheFolder;      // downloads that can be fetched again (update.ini); trailing slash
};

// The user's base folders, resolved as XDG says: the variable when it holds an absolute path,
// else the default under $HOME. Empty when neither gives an absolute folder. No trailing slash.
struct XdgBaseFolders {
    std::string configHome;
    std::string dataHome;
    std::string cacheHome;
};
std::string XdgFolder(const char* variable, const char* home, const char* defaultUnderHome);
XdgBaseFolders XdgBaseFoldersFromEnvironment();

// The name of the program's folders under share/, lib/ and the XDG folders.
inline constexpr const char* kProgramDirectoryName = "xingyoufang";

// Whether an executable at this path is an installed one (see ProgramLayout).
bool IsInstalledExecutable(const std::string& executablePath);

// The layout of an executable at this path. An installed one without a usable home folder has
// empty user folders (nothing can be saved).
ProgramLayout LayoutFor(const std::string& executablePath, const XdgBaseFolders& homes);

// The running program's layout, worked out once per process.
const ProgramLayout& ThisProgram();

// Creates the installed layout's user folders (and missing parents) private to the user (0700);
// nothing for the portable layout. Throws Error when one cannot be created.
void CreateUserFolders(const ProgramLayout& layout);

}  // namespace xyf
