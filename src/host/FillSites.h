#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "protocol/Payloads.h"

// Which saved password an auto-fill may write, decided from the sites of the page's documents
// that hold a login form. A password goes only to a document of the site it was saved on.
namespace xyf {

struct FillDecision {
    enum class Step {
        kNone,    // no login form on the page (yet)
        kFill,    // fill `login` into the documents of its site
        kRefuse,  // the login forms belong to other sites than every saved one
        kAsk,     // a password saved without a site: ask whether it may go to `pageOrigin`
    };
    Step step = Step::kNone;
    std::size_t login = 0;
    std::string pageOrigin;     // kRefuse, kAsk: the site of the first login form in walk order
    std::string accountOrigin;  // kRefuse: the site the password belongs to

    bool operator==(const FillDecision&) const = default;
};

// formOrigins: the sites of the documents holding a login form, in walk order. The first form
// whose site has a saved password gets it; a password without a site is only ever asked about.
// Logins with an empty password are passed over.
FillDecision DecideFill(const std::vector<SavedLogin>& logins, const std::vector<std::string>& formOrigins);

// The status bar's word on a refused fill.
std::string RefusedFillText(const std::string& pageOrigin, const std::string& accountOrigin);

}  // namespace xyf
