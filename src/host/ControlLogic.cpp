/*
 * Keeps the state behind a control's shell commands and its login filling, and makes the decisions
 * without touching a browser. Execute turns a command into an outcome through Command and runs the
 * matching callbacks. For filling, Arm supplies the logins, DecideFill picks one, Choose copies it
 * into the account, and AfterFill erases what was used. FillSubmitted has to run before AfterFill,
 * since it copies the login that a later LoginFormBack puts back.
 */
#include "host/ControlLogic.h"

#include "protocol/Messages.h"

#include "protocol/ZoomLevels.h"

#include <algorithm>
#include <utility>

namespace xyf {

// Clamps before multiplying, so the product cannot overflow: 60 gives 60000, while 3000000 is cut
// to 2147483 and gives 2147483000. Zero stays zero, which Execute takes as no timer to start.
unsigned RefreshPeriodMs(std::uint64_t seconds) {
    constexpr std::uint64_t kMaxMs = 0x7FFFFFFF;
    return static_cast<unsigned>(std::min(seconds, kMaxMs / 1000) * 1000);
}

// Changes only the refresh switch and interval; everything else is left to the outcome. An unknown
// code yields the default outcome, no action and result 0.
CommandOutcome ControlLogic::Command(std::uint64_t wParam, std::int64_t code) {
    CommandOutcome out;
    switch (code) {
    case HOST_CMD_BACK:
        if (back_) out.action = CommandOutcome::Do::GoBack;
        break;
    case HOST_CMD_FORWARD:
        if (forward_) out.action = CommandOutcome::Do::GoForward;
        break;
    case HOST_CMD_STOP:
        out.action = CommandOutcome::Do::StopLoading;
        break;
    case HOST_CMD_CAPTURE:
        out.action = CommandOutcome::Do::Capture;
        break;
    case HOST_CMD_MUTE:
        out.action = wParam != 0 ? CommandOutcome::Do::Mute : CommandOutcome::Do::Unmute;
        break;
    case HOST_CMD_ZOOM:
        // Only a level the program offers; anything else leaves the page as it is.
        if (wParam >= static_cast<std::uint64_t>(kMinZoomPercent) && wParam <= static_cast<std::uint64_t>(kMaxZoomPercent)) {
            out.action = CommandOutcome::Do::Zoom;
            out.zoomPercent = static_cast<int>(wParam);
        }
        break;
    case HOST_CMD_REFRESH:
        // The named sub-commands are compared first, so their values can never be set as an
        // interval; any other value is taken as seconds.
        if (wParam == REFRESH_QUERY) {
            out.result = autoRefresh_ ? 1 : 0;
        } else if (wParam == REFRESH_NOW) {
            out.action = CommandOutcome::Do::ReloadNow;
        } else if (wParam == REFRESH_TOGGLE) {
            // The timer is stopped in both directions and started only when the switch turns on.
            // The interval survives being switched off, so the next toggle resumes with it.
            out.stopRefreshTimer = true;
            autoRefresh_ = !autoRefresh_;
            if (autoRefresh_) out.startRefreshTimerMs = RefreshPeriodMs(interval_);
        } else {
            autoRefresh_ = true;
            // Limited before the cast, so that a large 64-bit value is not truncated to some
            // unrelated short interval.
            interval_ = static_cast<unsigned>(std::min<std::uint64_t>(wParam, 0x7FFFFFFF / 1000));
            out.stopRefreshTimer = true;
            out.startRefreshTimerMs = RefreshPeriodMs(interval_);
        }
        break;
    default:
        break;
    }
    return out;
}

std::int64_t ControlLogic::Execute(std::uint64_t wParam, std::int64_t code, const CommandActions& actions) {
    const CommandOutcome out = Command(wParam, code);
    // Stop comes before start: a new interval asks for both, and the reverse order would end the
    // timer just started.
    if (out.stopRefreshTimer && actions.stopRefreshTimer) actions.stopRefreshTimer();
    if (out.startRefreshTimerMs && actions.startRefreshTimer) actions.startRefreshTimer(out.startRefreshTimerMs);
    auto run = [](const std::function<void()>& action) {
        if (action) action();
    };
    switch (out.action) {
    case CommandOutcome::Do::GoBack: run(actions.goBack); break;
    case CommandOutcome::Do::GoForward: run(actions.goForward); break;
    case CommandOutcome::Do::ReloadNow: run(actions.reload); break;
    case CommandOutcome::Do::StopLoading: run(actions.stop); break;
    // Capture answers with its callback's result instead of the outcome's; without a callback the
    // answer is 0.
    case CommandOutcome::Do::Capture: return actions.capture && actions.capture() ? 1 : 0;
    case CommandOutcome::Do::Mute:
    case CommandOutcome::Do::Unmute:
        if (actions.setMuted) actions.setMuted(out.action == CommandOutcome::Do::Mute);
        break;
    case CommandOutcome::Do::Zoom:
        if (actions.setZoom) actions.setZoom(out.zoomPercent);
        break;
    case CommandOutcome::Do::Nothing: break;
    }
    return out.result;
}

bool ControlLogic::SetBackPossible(bool possible) {
    const bool changed = back_ != possible;
    back_ = possible;
    return changed;
}

bool ControlLogic::SetForwardPossible(bool possible) {
    const bool changed = forward_ != possible;
    forward_ = possible;
    return changed;
}

void ControlLogic::Arm(const std::string& checkField, const std::string& user, std::vector<SavedLogin> logins) {
    // Password and site stay empty until Choose fills them in.
    account_ = FillAccount{user, "", checkField, ""};
    logins_ = std::move(logins);
    refused_.clear();
    armed_ = true;
}

bool ControlLogic::AutoFillDue() const {
    return !account_.user.empty() &&
           std::any_of(logins_.begin(), logins_.end(), [](const SavedLogin& l) { return !l.password.empty(); });
}

FillDecision ControlLogic::DecideFill(const std::vector<std::string>& formOrigins) const {
    // The qualified name reaches the free function; unqualified, the call would find this member
    // instead.
    return xyf::DecideFill(logins_, formOrigins);
}

void ControlLogic::Choose(std::size_t login) {
    // The index refers to the list DecideFill has just looked at, so use it before the list
    // changes. One out of range leaves the account as it was.
    if (login >= logins_.size()) return;
    account_.password = logins_[login].password;
    account_.origin = logins_[login].origin;
}

void ControlLogic::RecordSite(std::size_t login, const std::string& origin) {
    // A login that already has a site keeps it; only an empty one is filled in.
    if (login < logins_.size() && logins_[login].origin.empty()) logins_[login].origin = origin;
}

// Without logins and user AutoFillDue turns false. Armed capture is not affected.
void ControlLogic::GiveUpFill() {
    logins_.clear();
    account_.user.clear();
    account_.password.clear();
}

bool ControlLogic::FirstRefusal(const std::string& pageOrigin) {
    if (std::find(refused_.begin(), refused_.end(), pageOrigin) != refused_.end()) return false;
    refused_.push_back(pageOrigin);
    return true;
}

// The last line decides on another try: nothing written on a loading page gives true, the same on
// a complete page gives false, and a written user name gives false either way.
bool ControlLogic::AfterFill(bool userWritten, bool passwordUsed, bool userUsed, bool pageComplete) {
    // One login form per control: a password written once is not offered again.
    if (passwordUsed) {
        account_.password.clear();
        logins_.clear();
    }
    if (userUsed || userWritten) account_.user.clear();
    return !userWritten && !pageComplete;
}

}  // namespace xyf

namespace xyf {

void ControlLogic::FillSubmitted(ReloginRule::Clock::time_point now, std::string pageTitle) {
    // A check field is the player's to type: such a form is never submitted by us.
    if (!account_.checkField.empty() || account_.password.empty()) return;
    submittedUser_ = account_.user;
    // Kept as a list of one, so that DecideRelogin can use the same matching as a first fill.
    submittedLogin_ = {SavedLogin{account_.password, account_.origin}};
    relogin_.Submitted(now, std::move(pageTitle));
}

bool ControlLogic::ReloginWatching() const {
    return reloginEnabled_ && !submittedLogin_.empty() && !relogin_.GaveUp();
}

FillDecision ControlLogic::DecideRelogin(const std::vector<std::string>& formOrigins) const {
    return xyf::DecideFill(submittedLogin_, formOrigins);
}

ReloginRule::Verdict ControlLogic::LoginFormBack(ReloginRule::Clock::time_point now, std::string_view pageTitle) {
    const ReloginRule::Verdict verdict = relogin_.FormBack(now, pageTitle);
    if (verdict == ReloginRule::Verdict::kLogIn) {
        // Restores what AfterFill erased, so the normal DecideFill and Choose steps can run again.
        // The account's password is still empty here until Choose copies it.
        account_.user = submittedUser_;
        logins_ = submittedLogin_;
    }
    return verdict;
}

}  // namespace xyf
