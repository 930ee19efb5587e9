#pragma once
#include "platform/Prompter.h"
#include "profiles/ProfileStore.h"

#include <string>

namespace xyf {

// "添加帐号" from the game menu, after the dialog closed with OK: stores the account for the
// game, asking before it overwrites one saved under the same user.
class GameAccountAdder {
public:
    GameAccountAdder(ProfileStore& store, Prompter& prompter) : store_(store), prompter_(prompter) {}

    // True when the profile was changed and saved; false when the user kept the saved one.
    // origin: the site of the game's address (CatalogueSite), which the account is tied to.
    // Throws Error when the save fails (the document in memory keeps the change).
    bool Store(const std::string& location, const std::string& user, const std::string& caption,
               const std::string& password, const std::string& origin);

private:
    ProfileStore& store_;
    Prompter& prompter_;
};

class Catalogue;

// The site of the address the catalogue gives the game at this location; empty when it names
// no game with an http or https address.
std::string CatalogueSite(const Catalogue& catalogue, const std::string& location);

}  // namespace xyf
