/*
 * Finds the name a save prompt shows for a game; a catalogue node with an empty caption counts as
 * not found.
 */
#include "shell/accounts/PromptGameName.h"

#include "catalogue/Catalogue.h"
#include "platform/XmlDocument.h"
#include "profiles/GameLocation.h"

namespace xyf {

std::string PromptGameName(const Catalogue& catalogue, std::string_view location) {
    const pugi::xml_node game = catalogue.FindCatalogueNode(location);
    if (game && !Attr(game, "caption").empty()) return Attr(game, "caption");
    return CaptionFromLocation(location);
}

}  // namespace xyf
