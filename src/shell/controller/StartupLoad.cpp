/*
 * Loads the profile and then the catalogue at start-up, turning each Error into a message for the
 * user so that one failed load doesn't prevent the other. A profile that doesn't parse is renamed
 * before the program goes on. When the rename or the read fails, the store loses its path instead,
 * so the file on disk stays as it was.
 */
#include "shell/controller/StartupLoad.h"

#include "platform/Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace xyf {

namespace {

bool PathTaken(const std::string& path) {
    // lstat looks at the name itself, so a dangling link counts as taken; stat would call that
    // name free and the rename would replace the link.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string DamagedProfileName(const std::string& path, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    // The plain name counts as the first, so numbering starts at 2: with the base and "-2" both
    // taken, the result ends in "-3".
    for (int n = 2; PathTaken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

std::string MoveDamagedProfileAside(const std::string& path, std::time_t now) {
    const std::string aside = DamagedProfileName(path, now);
    // The new name only adds a suffix to the old path, so the file stays in its folder and a plain
    // rename is enough, with no copy between file systems.
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        throw Error("Cannot rename file \"" + path + "\". " + std::strerror(errno));
    return aside;
}

std::vector<std::string> LoadProfileKeepingDamaged(ProfileStore& profile, std::time_t now) {
    std::vector<std::string> problems;
    try {
        // False means the file was read but doesn't parse, and only then is it renamed. A thrown
        // Error goes to the outer catch and leaves the file under its own name.
        if (!profile.LoadProfile()) {
            try {
                const std::string aside = MoveDamagedProfileAside(profile.Path(), now);
                problems.push_back(std::string(kDamagedProfileText) + "\n" + FileNameOf(aside));
            } catch (const Error& e) {
                profile.SetPath({});
                problems.push_back(std::string(kDamagedProfileKeptText) + "\n" + e.what());
            }
        }
    } catch (const Error& e) {
        profile.SetPath({});
        problems.push_back(e.what());
    }
    return problems;
}

std::vector<std::string> LoadProfileAndCatalogue(ProfileStore& profile, Catalogue& catalogue, std::time_t now) {
    std::vector<std::string> problems = LoadProfileKeepingDamaged(profile, now);
    try {
        catalogue.LoadCatalogue();
    } catch (const Error& e) {
        problems.push_back(e.what());
    }
    return problems;
}

}  // namespace xyf
