#pragma once
#include <optional>
#include <string>

namespace xyf {

// An INI file with the semantics of private-profile functions: section and key names match
// without regard to letter case, a missing file or key yields the default, every write reaches
// the file at once (replacing it atomically) and values are read cut to 2047 characters.
class IniFile {
public:
    static constexpr std::size_t kMaxValueLength = 2047;

    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    std::optional<std::string> Read(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def = {}) const;
    // Decimal, or hexadecimal after "$" or "0x"; anything else yields the default.
    long ReadInteger(const std::string& section, const std::string& key, long def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    // Throws Error "Unable to write to %s" when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, long value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    std::string path_;
};

// Integer text as the settings read it: optional sign, then decimal digits, "$" hex or "0x" hex.
std::optional<long> ParseIniInteger(const std::string& text);

}  // namespace xyf
