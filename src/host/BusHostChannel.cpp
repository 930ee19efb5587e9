/*
 * Ties one browser control to the shell: it creates a window on the bus and puts an endpoint on
 * it. Commands come in through the action closures handed to that endpoint, which call the
 * control; the control's news goes out through the overrides below, which pass it on. If the
 * window could not be created there is no endpoint, and outgoing calls then do nothing or answer
 * false or nullopt.
 */
#include "host/BusHostChannel.h"

#include "host/BrowserControl.h"

namespace xyf {

BusHostChannel::BusHostChannel(Bus& bus, BrowserControl& control, WindowHandle container, std::string location)
    : bus_(bus), container_(container), control_(&control) {
    window_ = bus_.CreateWindow({}, {}, control.PlugId());
    HostActions actions;
    // Assigns only the base part of the actions; the members HostActions adds are set one by one
    // below.
    static_cast<CommandActions&>(actions) = control.Actions();
    actions.duplicate = [&control] { control.Duplicate(); };
    actions.snapshot = [&control](const std::string& path) { return control.Snapshot(path); };
    // The control owns this channel: it closes once the shell's WM_CLOSE has been answered.
    actions.close = [this] { CloseSoon(); };
    if (window_) endpoint_ = std::make_unique<HostEndpoint>(bus_, window_, std::move(location), std::move(actions),
                                                   &control.Logic());
}

// The idle source goes first because it holds a raw pointer to the control. The endpoint is reset
// by hand since, as a member, it would otherwise outlive the window it was built on.
BusHostChannel::~BusHostChannel() {
    if (closeIdle_) g_source_remove(closeIdle_);
    endpoint_.reset();
    if (window_) bus_.DestroyWindow(window_);
}

void BusHostChannel::CloseSoon() {
    // One close is enough: a second request while the id is set is dropped.
    if (closeIdle_) return;
    closeIdle_ = g_idle_add(+[](gpointer c) -> gboolean {
        static_cast<BrowserControl*>(c)->Close();
        return G_SOURCE_REMOVE;
    }, control_);
}

std::optional<SessionSetup> BusHostChannel::AskSessionSetup() {
    return endpoint_ ? endpoint_->AskSessionSetup() : std::nullopt;
}

RegistrationReply BusHostChannel::Register(const std::string& launchText) {
    if (!endpoint_ || !endpoint_->Register(container_, launchText)) {
        // No shell took this control (its container is not a shell window, or the shell is
        // gone): a control nobody shows must not linger.
        CloseSoon();
        return ReadRegistrationReply("");
    }
    return endpoint_->Reply();
}

void BusHostChannel::TitleChanged(const std::string& title) {
    if (endpoint_) endpoint_->TitleChanged(title);
}

void BusHostChannel::StatusTextChanged(const std::string& text) {
    if (endpoint_) endpoint_->StatusTextChanged(text);
}

void BusHostChannel::BackPossible(bool possible) {
    if (endpoint_) endpoint_->BackPossible(possible);
}

void BusHostChannel::ForwardPossible(bool possible) {
    if (endpoint_) endpoint_->ForwardPossible(possible);
}

void BusHostChannel::Progress(std::int64_t progress, std::int64_t maximum) {
    if (endpoint_) endpoint_->Progress(progress, maximum);
}

void BusHostChannel::HandOverKey(std::int64_t key) {
    if (endpoint_) endpoint_->HandOverKey(key);
}

void BusHostChannel::AudioState(bool playing, bool muted) {
    if (endpoint_) endpoint_->AudioState(playing, muted);
}

bool BusHostChannel::SendCapturedAccount(const std::string& user, const std::string& password,
                                         const std::string& origin) {
    return endpoint_ && endpoint_->SendCapturedAccount(user, password, origin);
}

bool BusHostChannel::ConfirmFillSite(const std::string& origin) { return endpoint_ && endpoint_->ConfirmFillSite(origin); }

}  // namespace xyf
