/*
 * Decides whether a saved password may be filled on a site, asking the user when the account has
 * no site recorded. The accounts and the saving come in as callbacks, so each lookup works on the
 * profile as it is at that moment.
 */
#include "shell/accounts/FillSiteQuestion.h"

#include "protocol/SiteOrigin.h"

namespace xyf {
namespace {

// FindForSite can also return an account without a site, as an empty site matches any, so the
// origin is compared once more. No entry gives false.
bool TiedTo(const SavedAccounts& accounts, const std::string& location, const std::string& user,
            const std::string& origin) {
    const pugi::xml_node entry = accounts.FindForSite(location, user, origin);
    return entry && SavedAccounts::Origin(entry) == origin;
}

}  // namespace

std::string FillSiteQuestionText(const std::string& user, const std::string& origin) {
    return "帐号“" + user + "”尚未记录所属网站，是否在 " + origin + " 自动填写该帐号？";
}

bool AnswerFillSiteQuestion(const std::function<SavedAccounts()>& accounts, const std::function<void()>& saveProfile,
                            Prompter& prompter,
                            const std::string& location, const std::string& user, const std::string& origin) {
    if (!IsSiteOrigin(origin)) return false;
    if (!accounts().FindWithoutSite(location, user)) return TiedTo(accounts(), location, user, origin);
    if (prompter.ShowMessageBox(FillSiteQuestionText(user, origin), kCaptionHint, MessageButtons::YesNo) != kResultYes)
        return false;
    // Looked up again: the profile may have changed while the question was open.
    pugi::xml_node entry = accounts().FindWithoutSite(location, user);
    // Yes does not count if the entry is gone or got a site meanwhile; then only an account tied
    // to this origin passes.
    if (!entry) return TiedTo(accounts(), location, user, origin);
    SavedAccounts::SetOrigin(entry, origin);
    saveProfile();
    return true;
}

}  // namespace xyf
