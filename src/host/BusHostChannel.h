#pragma once
#include <memory>
#include <string>

#include "host/HostChannel.h"
#include "platform/Bus.h"
#include "host/HostEndpoint.h"

namespace xyf {

class BrowserControl;

// A browser control's channel over the message bus: its window on the bus is its plug's X11
// id; the shell's commands reach the control through the host endpoint.
class BusHostChannel final : public HostChannel {
public:
    // container: the shell's container window (the tab host's first argument); location: the
    // process's location argument (empty inside the shell).
    BusHostChannel(Bus& bus, BrowserControl& control, WindowHandle container, std::string location);
    ~BusHostChannel() override;

    RegistrationReply Register(const std::string& launchText) override;
    void TitleChanged(const std::string& title) override;
    void StatusTextChanged(const std::string& text) override;
    void BackPossible(bool possible) override;
    void ForwardPossible(bool possible) override;
    void Progress(std::int64_t progress, std::int64_t maximum) override;
    bool SendCapturedAccount(const std::string& user, const std::string& password,
                             const std::string& origin) override;
    bool ConfirmFillSite(const std::string& origin) override;
    std::optional<SessionSetup> AskSessionSetup() override;
    void HandOverKey(std::int64_t key) override;
    void AudioState(bool playing, bool muted) override;

    WindowHandle Window() const { return window_; }

private:
    // Closes the control once the current signal or message has returned.
    void CloseSoon();

    Bus& bus_;
    WindowHandle container_;
    BrowserControl* control_;
    WindowHandle window_;
    std::unique_ptr<HostEndpoint> endpoint_;
    guint closeIdle_ = 0;
};

}  // namespace xyf
