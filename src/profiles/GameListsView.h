#pragma once
#include "platform/Prompter.h"

#include <pugixml.hpp>

namespace xyf {

// What the game lists tell the side bar's tree, and the message box they show.
class GameListsView : public Prompter {
public:
    // A new entry was appended to the my games list.
    virtual void OnMyGameAdded(pugi::xml_node entry) = 0;
    // The recently played list changed; its tree node is rebuilt from the list.
    virtual void OnRecentListChanged() = 0;
    // The entry is about to be deleted (still valid during the call).
    virtual void OnListEntryRemoved(pugi::xml_node entry) = 0;
    // Tree updates are held between these two (account import adds many favourites).
    virtual void BeginTreeUpdate() {}
    virtual void EndTreeUpdate() {}
};

}  // namespace xyf
