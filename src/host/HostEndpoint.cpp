/*
 * Carries a control's reports to the shell's main window over the bus and turns the shell's
 * messages into calls on ControlLogic or HostActions. Register comes first: it finds mainForm_,
 * and until then reports reach no shell and questions get a negative or empty answer. The
 * control's own window text doubles as a mailbox, holding in turn the launch text, the shell's
 * replies, the address and the page title.
 */
#include "host/HostEndpoint.h"

#include "protocol/Messages.h"

namespace xyf {

HostEndpoint::HostEndpoint(Bus& bus, WindowHandle window, std::string location, HostActions actions,
                           ControlLogic* logic)
    : bus_(bus), window_(window), location_(std::move(location)), actions_(std::move(actions)),
      logic_(logic ? logic : &ownLogic_) {
    // The handler captures this, which is why the destructor clears it and the class cannot be
    // copied. A ControlLogic passed in is kept by pointer and must outlive the endpoint.
    bus_.SetHandler(window_, [this](const BusMessage& m) { return HandleMessage(m); });
}

HostEndpoint::~HostEndpoint() { bus_.SetHandler(window_, {}); }

bool HostEndpoint::Register(WindowHandle container, const std::string& launchText) {
    // Set before WM_HOST_REGISTER is sent, because the same text is read back afterwards as the
    // shell's reply.
    bus_.SetWindowText(window_, launchText);
    mainForm_ = bus_.GetParent(bus_.GetParent(container));
    if (!mainForm_) return false;
    statusBar_ = {static_cast<std::uint32_t>(bus_.Send(mainForm_, WM_HOST_QUERY, 0, HOST_QUERY_STATUS_BAR)), 0};
    bus_.Send(mainForm_, WM_HOST_REGISTER, 0, window_.id);
    reply_ = ReadRegistrationReply(bus_.GetWindowText(window_, kLaunchTextMaxChars));
    bus_.SetWindowText(window_, reply_.address);
    return true;
}

void HostEndpoint::TitleChanged(const std::string& title) {
    bus_.SetWindowText(window_, title);
    if (mainForm_) bus_.Send(mainForm_, WM_HOST_TITLES, 0, 0);
}

void HostEndpoint::StatusTextChanged(const std::string& text) {
    if (!mainForm_) return;
    // Only the active tab's host writes to the status bar.
    if (bus_.Send(mainForm_, WM_HOST_QUERY, 0, HOST_QUERY_ACTIVE_HOST) != static_cast<std::int64_t>(window_.id)) return;
    bus_.Send(statusBar_, WM_SETTEXT, 0, 0, text);
    bus_.Send(statusBar_, WM_ERASEBKGND, 0, 0);
}

void HostEndpoint::BackPossible(bool possible) {
    // Updated even without a shell, so Back and Forward commands work from current state.
    logic_->SetBackPossible(possible);
    if (mainForm_) bus_.Post(mainForm_, WM_HOST_BACK_STATE, window_.id, possible ? 1 : 0);
}

void HostEndpoint::ForwardPossible(bool possible) {
    logic_->SetForwardPossible(possible);
    if (mainForm_) bus_.Post(mainForm_, WM_HOST_FORWARD_STATE, window_.id, possible ? 1 : 0);
}

void HostEndpoint::Progress(std::int64_t progress, std::int64_t maximum) {
    if (mainForm_) bus_.Post(mainForm_, WM_HOST_PROGRESS, window_.id, ProgressValue(progress, maximum));
}

void HostEndpoint::HandOverKey(std::int64_t key) {
    if (mainForm_) bus_.Post(mainForm_, WM_HOST_SHELL_KEY, window_.id, key);
}

void HostEndpoint::AudioState(bool playing, bool muted) {
    if (mainForm_)
        bus_.Post(mainForm_, WM_HOST_AUDIO_STATE, window_.id, (playing ? AUDIO_PLAYING : 0) | (muted ? AUDIO_MUTED : 0));
}

bool HostEndpoint::SendCapturedAccount(const std::string& user, const std::string& password,
                                       const std::string& origin) {
    if (!mainForm_) return false;
    CapturedAccount record;
    record.location = location_;
    record.user = user;
    record.password = password;
    record.origin = origin;
    // The title is whatever TitleChanged last wrote as window text, or the address if no title has
    // come since registration.
    record.title = bus_.GetWindowText(window_, kLaunchTextMaxChars);
    // The send's result is not looked at: true means only that a main window was there to send to.
    bus_.SendCopyData(mainForm_, window_, 0, CopyDataBytes(BuildCapturedAccountRecord(record)), captureTimeout);
    return true;
}

bool HostEndpoint::ConfirmFillSite(const std::string& origin) {
    if (!mainForm_) return false;
    // Only an answer of exactly 1 permits the fill; every other value counts as no.
    return bus_.Send(mainForm_, WM_HOST_FILL_SITE, window_.id, 0, origin, captureTimeout) == 1;
}

std::optional<SessionSetup> HostEndpoint::AskSessionSetup() {
    if (!mainForm_) return std::nullopt;
    const bool answered = bus_.Send(mainForm_, WM_HOST_SESSION_SETUP, window_.id, 0) == 1;
    std::optional<SessionSetup> setup;
    if (answered) setup = ReadSessionSetup(bus_.GetWindowText(window_, kLaunchTextMaxChars));
    // Runs whether or not the shell answered, and only after the setup is read, since it
    // overwrites that text. It needs the address from Register.
    bus_.SetWindowText(window_, reply_.address);
    return setup;
}

std::int64_t HostEndpoint::HandleMessage(const BusMessage& m) {
    switch (m.msg) {
    case WM_HOST_COMMAND:
        return logic_->Execute(m.wParam, m.lParam, actions_);
    case WM_HOST_DUPLICATE:
        if (actions_.duplicate) actions_.duplicate();
        return 0;
    case WM_CLOSE:
        if (actions_.close) actions_.close();
        return 0;
    case WM_HOST_SNAPSHOT:
        // A missing callback must not answer 0 here as the other cases do; the sender is told
        // there is no picture.
        return actions_.snapshot ? actions_.snapshot(m.payload) : SNAPSHOT_NO_PICTURE;
    default:
        return 0;
    }
}

}  // namespace xyf
