#include "catalogue/GameAccountAdder.h"

#include "catalogue/Catalogue.h"
#include "protocol/SiteOrigin.h"

namespace xyf {

bool GameAccountAdder::Store(const std::string& location, const std::string& user, const std::string& caption,
                             const std::string& password, const std::string& origin) {
    store_.EnsureSkeleton();
    const SavedAccount account{location, user, caption, password, origin};
    SavedAccounts accounts = store_.Accounts();
    if (accounts.Find(location, user)) {
        if (prompter_.ShowMessageBox(kOverwriteAccountText, kCaptionHint, MessageButtons::YesNo) != kResultYes)
            return false;
        // Looked up again: the profile may have changed while the question was open.
        store_.EnsureSkeleton();
        accounts = store_.Accounts();
        if (pugi::xml_node existing = accounts.Find(location, user))
            SavedAccounts::Update(existing, account);
        else
            accounts.Add(account, SavedAccountOrder::kLocationFirst);
    } else {
        accounts.Add(account, SavedAccountOrder::kLocationFirst);
    }
    store_.SaveProfile();
    return true;
}

std::string CatalogueSite(const Catalogue& catalogue, const std::string& location) {
    // The shell never follows the game's address itself, so a redirect is not known here: the
    // address's own site it is.
    return SiteOriginOf(Attr(catalogue.FindCatalogueNode(location), "url"));
}

}  // namespace xyf
