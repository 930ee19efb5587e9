#pragma once
#include "host/ControlLogic.h"
#include "platform/Bus.h"
#include "protocol/AccountSession.h"
#include "protocol/Payloads.h"

#include <chrono>
#include <functional>
#include <string>

namespace xyf {

// What a host control does when the shell asks; the browser control fills these in. The
// shell's commands go through ControlLogic, the other messages straight here.
struct HostActions : CommandActions {
    std::function<void()> duplicate;
    std::function<void()> close;
    // WM_HOST_SNAPSHOT: the visible page saved as PNG at the path; its answer.
    std::function<std::int64_t(const std::string& path)> snapshot;
};

// The host side of the shell protocol for one host control window: the registration
// handshake, the reports to the shell and the answers to the shell's commands.
class HostEndpoint {
public:
    // location: the process's location argument (empty for a control inside the shell).
    // logic: the control's own command state (Back/Forward, auto-refresh), so that the bus and
    // the control see one state; without it the endpoint keeps its own.
    HostEndpoint(Bus& bus, WindowHandle window, std::string location, HostActions actions = {},
                 ControlLogic* logic = nullptr);
    ~HostEndpoint();
    HostEndpoint(const HostEndpoint&) = delete;
    HostEndpoint& operator=(const HostEndpoint&) = delete;

    WindowHandle Window() const { return window_; }

    // Sets the window text to the launch text, finds the shell main window (parent of the
    // container's parent), asks for the status bar, registers and reads the reply back.
    // False when no shell main window is found.
    bool Register(WindowHandle container, const std::string& launchText);
    const RegistrationReply& Reply() const { return reply_; }
    WindowHandle MainForm() const { return mainForm_; }
    WindowHandle StatusBar() const { return statusBar_; }

    // Reports of the browser.
    void TitleChanged(const std::string& title);
    void StatusTextChanged(const std::string& text);
    void BackPossible(bool possible);
    void ForwardPossible(bool possible);
    void Progress(std::int64_t progress, std::int64_t maximum);
    // Sends the captured-account record to the shell; the shell may ask the user before it
    // answers, so this waits longer than other sends. Title: the control's window text.
    bool SendCapturedAccount(const std::string& user, const std::string& password, const std::string& origin);
    // WM_HOST_FILL_SITE: asks the shell whether the launch's password without a site may be
    // filled on this one; waits as long as a captured record (the shell asks the user).
    bool ConfirmFillSite(const std::string& origin);
    // WM_HOST_SESSION_SETUP: the shell writes the setup as this window's text, which then
    // goes back to the page's address.
    std::optional<SessionSetup> AskSessionSetup();
    // Hands a key the page does not get to the shell (SHELL_KEY_...).
    void HandOverKey(std::int64_t key);
    // Whether the page plays sound and whether it is muted (WM_HOST_AUDIO_STATE).
    void AudioState(bool playing, bool muted);

    bool AutoRefreshOn() const { return logic_->AutoRefresh(); }
    unsigned RefreshInterval() const { return logic_->RefreshInterval(); }

    std::chrono::milliseconds captureTimeout{std::chrono::minutes(10)};

private:
    std::int64_t HandleMessage(const BusMessage& m);

    Bus& bus_;
    WindowHandle window_;
    std::string location_;
    HostActions actions_;
    WindowHandle mainForm_;
    WindowHandle statusBar_;
    RegistrationReply reply_;
    ControlLogic ownLogic_;
    ControlLogic* logic_;
};

}  // namespace xyf
