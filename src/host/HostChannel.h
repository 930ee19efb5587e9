#pragma once
#include <cstdint>
#include <string>

#include "protocol/AccountSession.h"
#include "protocol/Payloads.h"

namespace xyf {

// Everything a browser control tells its shell. One channel per control window; the message
// bus's host endpoint implements it, the end-to-end fixture implements it over a socket.
class HostChannel {
public:
    virtual ~HostChannel() = default;

    // Registers the control's window with the shell, with the control's launch text, and gives
    // the shell's registration reply (an empty address when no shell answered).
    virtual RegistrationReply Register(const std::string& launchText) = 0;

    // The page title became the control's window text.
    virtual void TitleChanged(const std::string& title) = 0;
    // The shell shows it only when this control's tab is the active one.
    virtual void StatusTextChanged(const std::string& text) = 0;
    virtual void BackPossible(bool possible) = 0;
    virtual void ForwardPossible(bool possible) = 0;
    virtual void Progress(std::int64_t progress, std::int64_t maximum) = 0;
    // The captured-account record; waits until the shell has handled it (it may ask the user).
    // origin: the site of the document that held the password field. True when the record
    // reached the shell.
    virtual bool SendCapturedAccount(const std::string& user, const std::string& password,
                                     const std::string& origin) = 0;
    // The launch's saved password has no site yet: may it be filled into a login form of this
    // site? The shell asks the user and, on yes, records the site. Waits for the answer.
    virtual bool ConfirmFillSite(const std::string& origin) = 0;
    // After registration: the account's proxy and user agent and whether to log in again;
    // nothing when the shell gave none.
    virtual std::optional<SessionSetup> AskSessionSetup() { return std::nullopt; }
    // A key the control keeps from its page (SHELL_KEY_...): the shell acts on it.
    virtual void HandOverKey(std::int64_t /*key*/) {}
    // The page started or stopped playing sound, or was muted or unmuted.
    virtual void AudioState(bool /*playing*/, bool /*muted*/) {}
};

}  // namespace xyf
