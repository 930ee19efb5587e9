#include "host/ReloginRule.h"

namespace xyf {

void ReloginRule::Submitted(Clock::time_point at) {
    submitted_ = true;
    lastSubmit_ = at;
}

ReloginRule::Verdict ReloginRule::FormBack(Clock::time_point now) {
    if (!submitted_ || gaveUp_) return Verdict::kNothing;
    while (!logins_.empty() && now - logins_.front() >= kWindow) logins_.pop_front();
    if (now - lastSubmit_ < kTooSoon || static_cast<int>(logins_.size()) >= kMostInWindow) {
        gaveUp_ = true;
        return Verdict::kGiveUp;
    }
    logins_.push_back(now);
    return Verdict::kLogIn;
}

}  // namespace xyf
