#pragma once
#include "settings/IniFile.h"

#include <string>

namespace xyf {

// Section and key names of the settings file; every reader and writer uses exactly these.
namespace setting {
inline constexpr const char* kGeneral = "General";
inline constexpr const char* kWindow = "Window";
inline constexpr const char* kSideBar = "SideBar";

inline constexpr const char* kSaveForm = "SaveForm";        // General, Boolean, true
inline constexpr const char* kFillForm = "FillForm";        // General, Boolean, true
inline constexpr const char* kMiniToTray = "MiniToTray";    // General, Boolean, false
inline constexpr const char* kCloseToTray = "CloseToTray";  // General, Boolean, false
inline constexpr const char* kCheckUpdate = "CheckUpdate";  // General, Boolean, true
inline constexpr const char* kAskClose = "askClose";        // General, Boolean, true
inline constexpr const char* kActClose = "actClose";        // General, Integer, 2
inline constexpr const char* kLogin = "login";              // General, String, empty
inline constexpr const char* kRelogin = "Relogin";          // General, Boolean, true
inline constexpr const char* kHomeSite = "HomeSite";        // General, String, build default
inline constexpr const char* kRendering = "Rendering";      // General, String, auto (gpu, cpu)
inline constexpr const char* kLeft = "Left";                // Window, Integer, centred
inline constexpr const char* kTop = "Top";                  // Window, Integer, centred
inline constexpr const char* kWidth = "Width";              // Window, Integer, 800
inline constexpr const char* kHeight = "Height";            // Window, Integer, 600
inline constexpr const char* kState = "State";              // Window, Boolean, true (maximised)
inline constexpr const char* kAutoSide = "AutoSide";        // SideBar, Boolean, false
}  // namespace setting

// What closing the main window does (General/actClose).
enum CloseAction : long {
    kCloseClearAccounts = 0,
    kCloseExportAccounts = 1,
    kCloseOnly = 2,
};

inline constexpr long kDesignWidth = 800;
inline constexpr long kDesignHeight = 600;

// The main window's saved placement.
struct WindowPlacement {
    long left = 0;
    long top = 0;
    long width = kDesignWidth;
    long height = kDesignHeight;
    bool maximised = true;

    bool operator==(const WindowPlacement&) const = default;
};

// Offset that centres a window in the work area along one axis; the fraction is dropped.
long CentredOffset(long workAreaExtent, long windowExtent);

// Placement for the given work area when the file holds none: design size, centred, maximised.
WindowPlacement DefaultWindowPlacement(long workAreaWidth, long workAreaHeight);

// The home-site address fixed in the build, ending with a slash.
std::string DefaultHomeSite();

// A home-site address as used everywhere: with a trailing slash; empty gives the build default.
std::string NormaliseHomeSite(const std::string& address);

// The settings file of this process. The four flags and the home site are read once, when it is
// opened; every other key is read from the file each time it is asked for. Writes reach the file
// at once and throw Error "Unable to write to %s" when refused.
class Settings {
public:
    explicit Settings(std::string iniPath);

    // The settings file beside the running executable.
    static Settings ForThisProgram();

    const std::string& Path() const { return file_.Path(); }
    IniFile& File() { return file_; }
    const IniFile& File() const { return file_; }

    // In-memory flags. A setter keeps its new value even when writing the key fails.
    bool SaveForm() const { return saveForm_; }
    void SetSaveForm(bool on);
    bool FillForm() const { return fillForm_; }
    void SetFillForm(bool on);
    bool MiniToTray() const { return miniToTray_; }
    void SetMiniToTray(bool on);
    bool CloseToTray() const { return closeToTray_; }
    void SetCloseToTray(bool on);

    const std::string& HomeSite() const { return homeSite_; }

    bool CheckUpdate() const;
    void SetCheckUpdate(bool on);
    bool AskClose() const;
    void SetAskClose(bool on);
    // "会话过期后自动重新登录": a tab logs in again by itself when the game ends its session.
    bool Relogin() const;
    void SetRelogin(bool on);
    long ActClose() const;
    void SetActClose(long action);
    std::string Login() const;
    void SetLogin(const std::string& profile);
    // A warm tab host kept ready for the next launch (General/SpareTabHost, on unless 0).
    bool SpareTabHost() const;
    // How game pages are drawn (General/Rendering): "auto", "gpu" or "cpu" as written; the tab
    // host decides what the word means. Not on the options dialog.
    std::string Rendering() const;
    bool AutoSide() const;
    void SetAutoSide(bool on);

    // Width and height come first, so the centring defaults of Left and Top use them.
    WindowPlacement ReadWindowPlacement(long workAreaWidth, long workAreaHeight) const;
    // State is always stored; the edges only for a window that is neither maximised nor minimised.
    void SaveWindowPlacement(const WindowPlacement& placement, bool minimised);

private:
    void SetFlag(bool& flag, const char* key, bool on);

    IniFile file_;
    bool saveForm_;
    bool fillForm_;
    bool miniToTray_;
    bool closeToTray_;
    std::string homeSite_;
};

}  // namespace xyf
