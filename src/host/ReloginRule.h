#pragma once
#include <chrono>
#include <deque>
#include <string>
#include <string_view>

namespace xyf {

// The status bar's word when a tab stops logging in again by itself.
inline constexpr const char* kReloginFailedText = "自动登录失败，请手动登录";

// When a tab logs in again by itself after the game's session ended: the account's login form
// came back after our own fill had submitted it. A form back within 15 s of that submit means
// the login itself failed (a wrong password, a check code): no second try. At most three
// fresh logins in any ten minutes; past either limit the tab gives up for good. A form on a page
// titled otherwise than the one we submitted from is part of a logged-in page (sites that keep a
// login box beside the game), not the logged-out page coming back.
class ReloginRule {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kTooSoon{15};
    static constexpr std::chrono::minutes kWindow{10};
    static constexpr int kMostInWindow = 3;

    enum class Verdict {
        kNothing,  // no submit of ours yet, or given up already
        kLogIn,    // fill and submit again (counted)
        kGiveUp,   // stop and say so, once
    };

    // Our fill submitted the login form of a page with this title.
    void Submitted(Clock::time_point at, std::string pageTitle = {});
    // The login form is on a page with this title.
    Verdict FormBack(Clock::time_point now, std::string_view pageTitle = {});
    bool GaveUp() const { return gaveUp_; }
    bool HasSubmitted() const { return submitted_; }

private:
    bool submitted_ = false;
    bool gaveUp_ = false;
    Clock::time_point lastSubmit_{};
    std::string loggedOutTitle_;
    std::deque<Clock::time_point> logins_;  // the fresh logins of the last ten minutes
};

}  // namespace xyf
