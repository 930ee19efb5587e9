#pragma once
#include "profiles/GameLists.h"
#include "profiles/ProfileStore.h"

#include <string>

namespace xyf {

// The zoom level the user chose for each game, kept in the profile document behind its two
// folders, where readers that do not know it never look:
//   <zoom> <item location level/> ... </zoom>
// Locations compare as exact text; a game at 100 % has no entry.
class GameZoomLevels {
public:
    GameZoomLevels(ProfileStore& store, GameLists& lists) : store_(store), lists_(lists) {}

    // The kept level, brought into range; 100 when none is kept or it is not a number.
    int Level(const std::string& location) const;
    // Keeps the level and saves the profile. Throws Error when the profile cannot be saved (the
    // document keeps the change).
    void Keep(const std::string& location, int percent);

private:
    ProfileStore& store_;
    GameLists& lists_;
};

}  // namespace xyf
