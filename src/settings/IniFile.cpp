#include "settings/IniFile.h"

#include "platform/Error.h"
#include "platform/FileIo.h"
#include "platform/Utf8.h"

// Plain byte strings: keys and values stay UTF-8 as they are; no wide-character build.
#define SI_NO_CONVERSION
// Debian's header keeps the template bodies behind this switch; this is the one unit that uses it.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace xyf {

namespace {

// Loads the file if it is there; a missing or unreadable file is an empty one.
void LoadInto(CSimpleIniA& ini, const std::string& path) {
    ini.SetUnicode(true);
    // Kept so that a key given twice reads as its first occurrence, as private-profile reads do;
    // writes replace every occurrence.
    ini.SetMultiKey(true);
    ini.SetMultiLine(false);
    // "key=value", the way private-profile writes lay out a line.
    ini.SetSpaces(false);
    if (!FileExists(path)) return;
    std::string text;
    try {
        text = ReadWholeFile(path);
    } catch (const Error&) {
        return;
    }
    ini.LoadData(text.data(), text.size());
}

}  // namespace

std::optional<long> ParseIniInteger(const std::string& raw) {
    std::string t = raw;
    // Private-profile reads drop surrounding blanks.
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    t = t.substr(i);
    bool neg = false;
    std::size_t p = 0;
    if (p < t.size() && (t[p] == '-' || t[p] == '+')) {
        neg = t[p] == '-';
        ++p;
    }
    int base = 10;
    if (p < t.size() && t[p] == '$') {
        base = 16;
        ++p;
    } else if (p + 1 < t.size() && t[p] == '0' && (t[p + 1] == 'x' || t[p + 1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (p >= t.size()) return std::nullopt;
    long long value = 0;
    for (; p < t.size(); ++p) {
        char c = t[p];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        value = value * base + d;
        // Hex values are 32-bit patterns ($FFFFFFFF is -1); decimal must fit a 32-bit integer.
        if (value > 0xFFFFFFFFLL) return std::nullopt;
    }
    if (base == 16) {
        long v = static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(value)));
        return neg ? -v : v;
    }
    if (neg) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<long>(value);
}

std::optional<std::string> IniFile::Read(const std::string& section, const std::string& key) const {
    CSimpleIniA ini;
    LoadInto(ini, path_);
    const char* v = ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!v) return std::nullopt;
    std::string value(v);
    if (value.size() > kMaxValueLength) value.resize(Utf8Prefix(value, kMaxValueLength).size());
    return value;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    auto v = Read(section, key);
    return v ? *v : def;
}

long IniFile::ReadInteger(const std::string& section, const std::string& key, long def) const {
    auto v = Read(section, key);
    if (!v) return def;
    auto n = ParseIniInteger(*v);
    return n ? *n : def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    CSimpleIniA ini;
    LoadInto(ini, path_);
    // A value spans one line in the file; a line break would start a new key.
    std::string clean = value;
    for (char& c : clean)
        if (c == '\r' || c == '\n') c = ' ';
    ini.SetValue(section.c_str(), key.c_str(), clean.c_str(), nullptr, true);
    std::string text;
    if (ini.Save(text) < 0) throw Error(FormatText("Unable to write to %s", {path_}));
    try {
        WriteFileAtomic(path_, text);
    } catch (const Error&) {
        throw Error(FormatText("Unable to write to %s", {path_}));
    }
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, long value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace xyf
