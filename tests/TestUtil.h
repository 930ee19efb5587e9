/*
 * Gives tests a scratch folder that lives as long as its TempDir object, and helpers that write
 * and read whole files byte for byte.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace xyf::test {

// A fresh folder under the system's temporary folder, removed again at the end of the test.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string. The slash
        // added afterwards lets operator/ join by plain concatenation.
        std::string tmpl = (std::filesystem::temp_directory_path() / "xyf-test-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
        path_ += "/";
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A file that cannot be opened reads as an empty string, just like an empty one.
inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace xyf::test
