#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/FillSites.h"
#include "host/LoginWalk.h"
#include "host/ReloginRule.h"
#include "protocol/Messages.h"

// The decisions of a host browser control that need no browser: which shell command does what,
// the auto-refresh switch and interval, and when the auto-fill timer runs.
namespace xyf {

// What the control must do for one WM_HOST_COMMAND.
struct CommandOutcome {
    enum class Do { Nothing, GoBack, GoForward, ReloadNow, StopLoading, Capture, Mute, Unmute, Zoom };
    Do action = Do::Nothing;
    int zoomPercent = 0;  // for Zoom
    std::int64_t result = 0;  // the command's answer (for Capture the control supplies it)
    bool stopRefreshTimer = false;
    unsigned startRefreshTimerMs = 0;  // 0: the refresh timer is not (re)started
};

// How a control carries out the shell's commands; a member left empty does nothing.
struct CommandActions {
    std::function<void()> goBack;
    std::function<void()> goForward;
    std::function<void()> stop;
    std::function<void()> reload;
    // Looks for a filled-in login form now; true when its record was sent.
    std::function<bool()> capture;
    // The auto-refresh timer (TIMER_AUTOREFRESH) of the control's window.
    std::function<void(unsigned periodMs)> startRefreshTimer;
    std::function<void()> stopRefreshTimer;
    std::function<void(bool muted)> setMuted;
    std::function<void(int percent)> setZoom;
};

class ControlLogic {
public:
    // code travels in lParam, its argument (the refresh sub-command) in wParam.
    CommandOutcome Command(std::uint64_t wParam, std::int64_t code);
    // Decides one command and carries it out; answers the command's result. The one place
    // where WM_HOST_COMMAND is handled, for a control on the bus and for one in a test fixture.
    std::int64_t Execute(std::uint64_t wParam, std::int64_t code, const CommandActions& actions);

    // The browser's Back and Forward states; true when the value changed (and must be reported).
    bool SetBackPossible(bool possible);
    bool SetForwardPossible(bool possible);
    bool BackPossible() const { return back_; }
    bool ForwardPossible() const { return forward_; }

    bool AutoRefresh() const { return autoRefresh_; }
    unsigned RefreshInterval() const { return interval_; }

    // From the registration reply: the user and the passwords saved for it, each with its site.
    void Arm(const std::string& checkField, const std::string& user, std::vector<SavedLogin> logins);
    bool CaptureArmed() const { return armed_; }
    void Disarm() { armed_ = false; }

    // Auto-fill runs after a completed top-level navigation while a user and a password are left.
    bool AutoFillDue() const;
    // Which password the page's login forms may get (their sites in walk order).
    FillDecision DecideFill(const std::vector<std::string>& formOrigins) const;
    // The account to write for a decision to fill: the user, that password and its site.
    void Choose(std::size_t login);
    // The shell said yes for a password without a site: it now belongs to that site.
    void RecordSite(std::size_t login, const std::string& origin);
    // The shell said no: nothing is filled in this control.
    void GiveUpFill();
    // True the first time a fill is refused for this page site, so the refusal is told once.
    bool FirstRefusal(const std::string& pageOrigin);
    const FillAccount& Account() const { return account_; }
    // Applies what a fill attempt used up; true when the timer must run again (nothing was
    // written and the page is still loading).
    bool AfterFill(bool userWritten, bool passwordUsed, bool userUsed, bool pageComplete);

    // Logging in again when the game's session ends: on for a tab whose shell allows it.
    void EnableRelogin(bool on) { reloginEnabled_ = on; }
    // Before AfterFill: the fill wrote the password and submitted the form (no check field).
    void FillSubmitted(ReloginRule::Clock::time_point now, std::string pageTitle = {});
    // A submitted login is remembered and the tab has not given up.
    bool ReloginWatching() const;
    // Whether the page's login forms take the remembered login.
    FillDecision DecideRelogin(const std::vector<std::string>& formOrigins) const;
    // The login form is back: on kLogIn the remembered login is armed to fill again.
    ReloginRule::Verdict LoginFormBack(ReloginRule::Clock::time_point now, std::string_view pageTitle = {});

private:
    bool reloginEnabled_ = false;
    ReloginRule relogin_;
    std::string submittedUser_;
    std::vector<SavedLogin> submittedLogin_;  // the one login our fill submitted
    bool back_ = false;
    bool forward_ = false;
    bool autoRefresh_ = false;
    unsigned interval_ = kDefaultRefreshIntervalSec;
    bool armed_ = false;
    FillAccount account_;  // user and check field; password and site once one is chosen
    std::vector<SavedLogin> logins_;
    std::vector<std::string> refused_;
};

// Milliseconds of an interval in seconds, kept inside what a GLib timer takes.
unsigned RefreshPeriodMs(std::uint64_t seconds);

}  // namespace xyf
