/*
 * Matches the page's login forms against the saved logins in two passes: first for an exact site
 * match, then, when there is none, for whether to ask or refuse.
 */
#include "host/FillSites.h"

namespace xyf {

FillDecision DecideFill(const std::vector<SavedLogin>& logins, const std::vector<std::string>& formOrigins) {
    FillDecision decision;
    if (formOrigins.empty()) return decision;
    // Forms lead, logins follow: with forms B, A and logins A, B, the answer is login 1, for B.
    for (const std::string& origin : formOrigins) {
        for (std::size_t i = 0; i < logins.size(); ++i) {
            if (logins[i].password.empty() || logins[i].origin != origin) continue;
            decision.step = FillDecision::Step::kFill;
            decision.login = i;
            return decision;
        }
    }
    decision.pageOrigin = formOrigins.front();
    for (std::size_t i = 0; i < logins.size(); ++i) {
        if (logins[i].password.empty()) continue;
        // Ends the search even after a kRefuse was noted, so asking wins over refusing.
        if (logins[i].origin.empty()) {
            decision.step = FillDecision::Step::kAsk;
            decision.login = i;
            decision.accountOrigin.clear();
            return decision;
        }
        if (decision.step == FillDecision::Step::kNone) {
            decision.step = FillDecision::Step::kRefuse;
            decision.login = i;
            decision.accountOrigin = logins[i].origin;
        }
    }
    if (decision.step == FillDecision::Step::kNone) decision.pageOrigin.clear();
    return decision;
}

std::string RefusedFillText(const std::string& pageOrigin, const std::string& accountOrigin) {
    return "未自动填写帐号：登录框来自 " + pageOrigin + "，该帐号保存于 " + accountOrigin;
}

}  // namespace xyf
