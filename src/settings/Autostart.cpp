/*
 * Builds, checks and removes the desktop entry that starts the program with the session. TurnOn
 * writes AutostartEntryText, where the path is first quoted as an Exec argument and then escaped
 * as a string value; IsOn undoes these layers in reverse through ReadEntryKeys and ExecProgram and
 * compares the outcome with the executable. An AutostartEntry holds just its two paths, so the
 * state is read from disk at each call. Without a configuration folder IsOn is false, TurnOff does
 * nothing and TurnOn throws.
 */
#include "settings/Autostart.h"

#include "platform/Error.h"
#include "platform/FileIo.h"
#include "platform/ProgramPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace xyf {

namespace {

// 1 MiB, the limit IsOn passes on when it reads the entry.
constexpr std::size_t kMaxEntryBytes = 1 << 20;

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The value of a string key after the Desktop Entry escapes; nothing for an unknown escape.
std::optional<std::string> UnescapeDesktopString(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\') {
            out += v[i];
            continue;
        }
        // A backslash with nothing after it is the one input that yields nothing.
        if (++i == v.size()) return std::nullopt;
        switch (v[i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // Other escapes (the list separator \;) pass through for the Exec rules to judge.
        default: out += '\\'; out += v[i]; break;
        }
    }
    return out;
}

// Keys of the [Desktop Entry] group, first occurrence each.
struct EntryKeys {
    std::optional<std::string> exec, hidden;
};

EntryKeys ReadEntryKeys(const std::string& text) {
    EntryKeys keys;
    bool inGroup = false;
    std::size_t pos = 0;
    // Runs once more at pos == size, which gives an empty line after a final line break; that line
    // is skipped. The step to end + 1 then passes the size and ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // The header must match exactly. Any other group switches reading off, so an Exec key
            // of another group is not picked up.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        std::string value = line.substr(eq + 1);
        const auto b = value.find_first_not_of(" \t");
        value = b == std::string::npos ? std::string() : value.substr(b);
        // Exec keeps its trailing blanks, which ExecProgram copes with; Hidden is trimmed because
        // it is compared as a whole word.
        if (key == "Exec" && !keys.exec) keys.exec = value;
        if (key == "Hidden" && !keys.hidden) keys.hidden = Trim(value);
    }
    return keys;
}

}  // namespace

std::string ConfigHome(const char* xdgConfigHome, const char* home) {
    // A relative value counts as unset and falls through to the home folder.
    if (xdgConfigHome && xdgConfigHome[0] == '/') {
        std::string s = xdgConfigHome;
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    }
    if (home && home[0] == '/') {
        std::string s = home;
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        // A home of "/" is dropped to empty first, giving "/.config" and not "//.config".
        return (s == "/" ? std::string() : s) + "/.config";
    }
    return {};
}

std::string QuoteExecArgument(const std::string& argument) {
    std::string out = "\"";
    for (char c : argument) {
        // The percent sign is doubled because a single one starts a field code in Exec. The path
        // /a$b%c becomes "/a\$b%%c", quotes included.
        if (c == '\\' || c == '"' || c == '$' || c == '`') out += '\\';
        out += c;
        if (c == '%') out += '%';
    }
    return out + "\"";
}

// For an Exec line this runs after QuoteExecArgument, so one backslash in a path is two after
// quoting and four in the file.
std::string EscapeDesktopString(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Takes off the string escapes first and the Exec quoting second, the reverse of how
// AutostartEntryText puts them on. Only the first argument is examined; whatever follows its blank
// is ignored.
std::optional<std::string> ExecProgram(const std::string& execValue) {
    const std::optional<std::string> value = UnescapeDesktopString(execValue);
    if (!value) return std::nullopt;
    const std::string& v = *value;
    std::size_t i = v.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    std::string arg;
    if (v[i] == '"') {
        // Has no end condition of its own: the loop is left at the closing quote or by a return on
        // malformed input.
        for (++i;; ++i) {
            if (i == v.size()) return std::nullopt;  // the quote never closes
            const char c = v[i];
            if (c == '"') {
                ++i;
                break;
            }
            if (c == '\\') {
                if (++i == v.size()) return std::nullopt;
                const char n = v[i];
                if (n != '\\' && n != '"' && n != '$' && n != '`') return std::nullopt;
                arg += n;
            } else if (c == '%') {
                if (i + 1 == v.size() || v[i + 1] != '%') return std::nullopt;  // a field code is no path
                arg += '%';
                ++i;
            } else {
                arg += c;
            }
        }
        // The closing quote must be followed by a blank or the end, so "/a"b is malformed.
        if (i < v.size() && v[i] != ' ') return std::nullopt;
    } else {
        for (; i < v.size() && v[i] != ' '; ++i) {
            // The strchr search below also matches the string's terminator, so a NUL byte is
            // refused along with the reserved characters.
            const char c = v[i];
            // Unquoted arguments may not hold reserved characters.
            if (std::strchr("\"'\\><~|&;$*?#()`\t\n", c)) return std::nullopt;
            if (c == '%') {
                if (i + 1 == v.size() || v[i + 1] != '%') return std::nullopt;
                ++i;
            }
            arg += c;
        }
    }
    // Reached by a quoted empty argument, which names no program.
    if (arg.empty()) return std::nullopt;
    return arg;
}

std::string AutostartEntryText(const std::string& executablePath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=星游坊\n"
           "Comment=游戏大厅\n"
           "Exec=" + EscapeDesktopString(QuoteExecArgument(executablePath)) + "\n"
           "Terminal=false\n";
}

bool AutostartEntryStarts(const std::string& entryText, const std::string& executablePath) {
    const EntryKeys keys = ReadEntryKeys(entryText);
    // Just the lower-case word "true" hides the entry; other values leave the decision to Exec.
    if (keys.hidden && *keys.hidden == "true") return false;
    if (!keys.exec) return false;
    const std::optional<std::string> program = ExecProgram(*keys.exec);
    // Compares the bytes of the two paths without resolving links, so an entry written for another
    // location of the program counts as off.
    return program && *program == executablePath;
}

AutostartEntry::AutostartEntry(std::string executablePath, std::string configHome)
    : executable_(std::move(executablePath)), configHome_(std::move(configHome)) {}

AutostartEntry AutostartEntry::ForThisProgram() {
    return AutostartEntry(ExecutablePath(), ConfigHome(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
}

std::string AutostartEntry::Path() const {
    if (configHome_.empty()) return {};
    return configHome_ + "/autostart/" + kAutostartFileName;
}

bool AutostartEntry::IsOn() const {
    const std::string path = Path();
    if (path.empty() || !FileExists(path)) return false;
    try {
        const std::optional<std::string> text = ReadRegularFile(path, kMaxEntryBytes);
        return text && AutostartEntryStarts(*text, executable_);
    } catch (const Error&) {
        return false;  // an entry we cannot read starts nothing of ours
    }
}

void AutostartEntry::TurnOn() {
    if (configHome_.empty()) throw Error("Cannot create file \"" + std::string(kAutostartFileName) + "\". No home folder");
    // The configuration folder comes first because the autostart folder lies inside it.
    EnsureDirectory(configHome_);
    EnsureDirectory(configHome_ + "/autostart");
    WriteFileAtomic(Path(), AutostartEntryText(executable_));
}

void AutostartEntry::TurnOff() {
    const std::string path = Path();
    if (path.empty()) return;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Error(FormatText("Cannot delete file \"%s\". %s", {path, std::strerror(errno)}));
}

}  // namespace xyf
