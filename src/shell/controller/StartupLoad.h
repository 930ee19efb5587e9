#pragma once
#include "catalogue/Catalogue.h"
#include "profiles/ProfileStore.h"

#include <ctime>
#include <string>
#include <vector>

namespace xyf {

inline constexpr const char* kDamagedProfileText = "帐号文件已损坏，已改名保留为：";
inline constexpr const char* kDamagedProfileKeptText = "帐号文件已损坏，未能改名保留：";

// "<path>.damaged-YYYYMMDD-HHMMSS" (local time of `now`), with "-2", "-3", ... when taken.
std::string DamagedProfileName(const std::string& path, std::time_t now);

// Moves a profile file that does not parse out of the way under DamagedProfileName; the new
// path. Throws Error when it cannot be renamed.
std::string MoveDamagedProfileAside(const std::string& path, std::time_t now);

// LoadProfile at profile.Path(), keeping a damaged file: one that does not parse is moved aside
// and the program goes on with an empty document; one that cannot be read or kept aside is left
// alone, and the profile's path is cleared so that no save overwrites it. The messages for the
// user, one per failure.
std::vector<std::string> LoadProfileKeepingDamaged(ProfileStore& profile, std::time_t now);

// The start-up loads of the profile at profile.Path() and of the catalogue, each whatever the
// other does. A profile that does not parse is moved aside and the program goes on with an
// empty one; one that cannot be read or kept aside is left alone, and the profile's path is
// cleared so that no save overwrites it. The messages for the user, one per failure, in order.
std::vector<std::string> LoadProfileAndCatalogue(ProfileStore& profile, Catalogue& catalogue, std::time_t now);

}  // namespace xyf
