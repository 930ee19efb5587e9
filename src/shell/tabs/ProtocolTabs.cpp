/*
 * Answers the tab logic's questions from the protocol handler's tab list and turns its commands
 * into host commands. It keeps no copy of the list, so an index is good only until the list
 * changes. Reading a tab through at() throws for an index outside the list.
 */
#include "shell/tabs/ProtocolTabs.h"

#include "protocol/Messages.h"

namespace xyf {

// gen goes above the 32 low bits: gen 2 with id 5 gives 0x200000005. An id used again under
// another gen is thus a different key.
TabKey TabKeyOf(WindowHandle host) { return (static_cast<TabKey>(host.gen) << 32) | host.id; }

int ProtocolTabWindow::TabCount() const { return static_cast<int>(protocol_.Tabs().size()); }

TabKey ProtocolTabWindow::HostOf(int index) const { return TabKeyOf(protocol_.Tabs().at(index).host); }

std::string ShownCaption(const ShellTab& tab) {
    const std::string caption = TabCaption(tab.title, tab.user);
    return tab.hung ? kHungMark + caption : caption;
}

bool ProtocolTabWindow::AutoRefreshOn(int index) const { return protocol_.Tabs().at(index).autoRefresh; }

// The three commands go out as HOST_CMD_REFRESH and differ only in the argument. An interval below
// the minimum is dropped without telling the caller.
void ProtocolTabWindow::PostRefresh(int index, RefreshCommand command, long interval) {
    switch (command) {
    case RefreshCommand::kNow:
        protocol_.PostCommand(index, HOST_CMD_REFRESH, REFRESH_NOW);
        break;
    case RefreshCommand::kToggle:
        protocol_.PostCommand(index, HOST_CMD_REFRESH, REFRESH_TOGGLE);
        break;
    case RefreshCommand::kInterval:
        // The flow never sends less than 20, so an interval cannot be taken for a sub-command.
        if (interval >= kMinRefreshInterval)
            protocol_.PostCommand(index, HOST_CMD_REFRESH, static_cast<std::uint64_t>(interval));
        break;
    }
}

bool PostToActiveTab(ShellProtocol& protocol, HostCommand command) {
    const int active = protocol.ActiveIndex();
    switch (command) {
    case HostCommand::kBack: return protocol.PostCommand(active, HOST_CMD_BACK, 0);
    case HostCommand::kForward: return protocol.PostCommand(active, HOST_CMD_FORWARD, 0);
    case HostCommand::kStop: return protocol.PostCommand(active, HOST_CMD_STOP, 0);
    case HostCommand::kRefreshNow: return protocol.PostCommand(active, HOST_CMD_REFRESH, REFRESH_NOW);
    case HostCommand::kNone: return false;
    }
    // Reached only by a value outside the listed commands. Without a default case, the compiler
    // can warn when a new command is not handled.
    return false;
}

bool CaptureActiveTab(ShellProtocol& protocol, CommandDone done) {
    // Uses SendCommand rather than PostCommand because the result has to come back through `done`.
    return protocol.SendCommand(protocol.ActiveIndex(), HOST_CMD_CAPTURE, 0, std::move(done));
}

}  // namespace xyf
