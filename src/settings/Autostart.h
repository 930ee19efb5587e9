#pragma once
#include <optional>
#include <string>

namespace xyf {

// Start with the session: an XDG autostart entry, xingyoufang.desktop in the user's autostart
// folder, whose Exec names the executable.

inline constexpr const char* kAutostartFileName = "xingyoufang.desktop";

// The user's configuration folder: $XDG_CONFIG_HOME when it is set to an absolute path, else
// $HOME/.config. Empty when neither gives an absolute folder. No trailing slash.
std::string ConfigHome(const char* xdgConfigHome, const char* home);

// One argument quoted for a Desktop Entry Exec value: in double quotes, with \ " $ and the
// backtick escaped by a backslash and % doubled.
std::string QuoteExecArgument(const std::string& argument);
// A Desktop Entry string value: backslash, line break, tab and carriage return escaped.
std::string EscapeDesktopString(const std::string& text);
// The program an Exec value starts (its first argument, unquoted); nothing when the value is
// malformed (an open quote, a bad escape) or empty.
std::optional<std::string> ExecProgram(const std::string& execValue);

// The whole entry for an executable.
std::string AutostartEntryText(const std::string& executablePath);

// Whether an entry's text starts this executable: not Hidden=true, and its Exec (in the
// [Desktop Entry] group) names exactly this executable.
bool AutostartEntryStarts(const std::string& entryText, const std::string& executablePath);

// The autostart entry of one executable in one configuration folder.
class AutostartEntry {
public:
    AutostartEntry(std::string executablePath, std::string configHome);
    // For the running executable and the user's configuration folder.
    static AutostartEntry ForThisProgram();

    // Empty when there is no configuration folder.
    std::string Path() const;
    // On: the file exists, is not hidden and starts this executable.
    bool IsOn() const;
    // Writes the entry atomically, creating the folders it needs. Throws Error when it cannot.
    void TurnOn();
    // Deletes the entry, whatever program it names; a missing file is fine. Throws Error when
    // it cannot be deleted.
    void TurnOff();

private:
    std::string executable_;
    std::string configHome_;
};

}  // namespace xyf
