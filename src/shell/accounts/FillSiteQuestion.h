#pragma once
#include "platform/Prompter.h"
#include "profiles/ProfileEntries.h"

#include <functional>
#include <string>

namespace xyf {

// The question for a saved account that has no site yet (older profiles and account files).
std::string FillSiteQuestionText(const std::string& user, const std::string& origin);

// A tab launched for (location, user) found a login form of `origin`, and the saved password
// has no site: asks once with the program's message box. 是 records the site on the account and
// saves the profile; then the password may be filled there. An account already tied to that
// very site answers yes without a question; anything else no.
bool AnswerFillSiteQuestion(const std::function<SavedAccounts()>& accounts, const std::function<void()>& saveProfile,
                            Prompter& prompter,
                            const std::string& location, const std::string& user, const std::string& origin);

}  // namespace xyf
