#pragma once
#include "protocol/Payloads.h"

#include <string>

namespace xyf {

class Catalogue;
class ProfileStore;

// What the shell answers a registering host: the url and check field of the game the location
// names in the catalogue, and, when a user was given, the passwords saved for that location and
// user in the profile, each with the site it belongs to.
RegistrationLookup LookUpRegistration(const ProfileStore& profile, const Catalogue& catalogue,
                                      const std::string& location, const std::string& user);

}  // namespace xyf
