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
    // Throws Error when the save fails (the document in memory keeps the change).
    bool Store(const std::string& location, const std::string& user, const std::string& caption,
               const std::string& password);

private:
    ProfileStore& store_;
    Prompter& prompter_;
};

}  // namespace xyf
