#pragma once
#include "profiles/GameListsView.h"
#include "profiles/ProfileStore.h"

#include <cstddef>
#include <string>

namespace xyf {

// The my games list and the recently played list, kept in the profile document. Entries are
// game list entries (see ProfileEntries.h); locations compare as exact text.
class GameLists {
public:
    static constexpr std::size_t kRecentLimit = 10;

    GameLists(ProfileStore& store, GameListsView& view) : store_(store), view_(view) {}

    // The folder that holds the two lists. An empty document gets the skeleton in memory (not
    // saved); a root that lacks some of its folders gets them appended. Throws Error when the
    // document's second top-level node is not an element.
    pugi::xml_node EnsureProfileFolders();
    pugi::xml_node MyGames() { return ElementAt(EnsureProfileFolders(), 0); }
    pugi::xml_node RecentGames() { return ElementAt(EnsureProfileFolders(), 1); }

    // Appends the game unless it is listed already, and saves the profile. With notify on the
    // user hears about the duplicate or the success.
    void AddMyGame(const std::string& location, bool notify);
    // Moves the game to the front (or adds it there, trimming the list). Not saved here: the
    // next save of the profile takes it along.
    void AddRecentGame(const std::string& location);
    // Deletes a list entry and saves the profile.
    void RemoveListEntry(pugi::xml_node entry);

    GameListsView& View() { return view_; }

private:
    ProfileStore& store_;
    GameListsView& view_;
};

}  // namespace xyf
