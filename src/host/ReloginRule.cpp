/*
 * Decides whether a returned login form is filled again, from the last submit's time and title and
 * a queue of the retries already granted.
 */
#include "host/ReloginRule.h"

#include <utility>

namespace xyf {

void ReloginRule::Submitted(Clock::time_point at, std::string pageTitle) {
    submitted_ = true;
    lastSubmit_ = at;
    loggedOutTitle_ = std::move(pageTitle);
}

ReloginRule::Verdict ReloginRule::FormBack(Clock::time_point now, std::string_view pageTitle) {
    if (!submitted_ || gaveUp_ || pageTitle != loggedOutTitle_) return Verdict::kNothing;
    while (!logins_.empty() && now - logins_.front() >= kWindow) logins_.pop_front();
    // Three retries still inside the window make the next form give up.
    if (now - lastSubmit_ < kTooSoon || static_cast<int>(logins_.size()) >= kMostInWindow) {
        gaveUp_ = true;
        return Verdict::kGiveUp;
    }
    logins_.push_back(now);
    return Verdict::kLogIn;
}

}  // namespace xyf
