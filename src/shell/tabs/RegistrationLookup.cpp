/*
 * Gathers what the catalogue and the profile hold for one location and user into a single value,
 * leaving a field at its default where nothing is found.
 */
#include "shell/tabs/RegistrationLookup.h"

#include "catalogue/Catalogue.h"
#include "profiles/ProfileStore.h"

namespace xyf {

RegistrationLookup LookUpRegistration(const ProfileStore& profile, const Catalogue& catalogue,
                                      const std::string& location, const std::string& user) {
    RegistrationLookup found;
    pugi::xml_node game = catalogue.FindCatalogueNode(location);
    if (game && HasAttr(game, "url")) found.gameUrl = Attr(game, "url");
    if (game && HasAttr(game, "check")) found.gameCheck = Attr(game, "check");
    // Without a user the profile isn't asked, so the saved list stays empty.
    if (!user.empty())
        for (auto& [password, origin] : profile.Accounts().SavedLogins(location, user))
            found.saved.push_back({std::move(password), std::move(origin)});
    return found;
}

}  // namespace xyf
