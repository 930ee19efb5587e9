#pragma once
#include "shell/tabs/ShellProtocol.h"
#include "shell/tabs/TabFlow.h"
#include "shell/bars/ToolbarLayout.h"

// Glue between the main window's tab logic and the protocol handler's tab list.
namespace xyf {

TabKey TabKeyOf(WindowHandle host);

// Before the caption of a tab whose host stopped answering.
inline constexpr const char* kHungMark = "(未响应)";
// The caption the tab bar shows: the title with the user name, marked while the host hangs.
std::string ShownCaption(const ShellTab& tab);

// The parts of TabWindow that the protocol handler answers: the list, the active index,
// closing a tab's host, and the refresh commands. The main window adds the widgets and dialogs.
class ProtocolTabWindow : public TabWindow {
public:
    explicit ProtocolTabWindow(ShellProtocol& protocol) : protocol_(protocol) {}

    int TabCount() const override;
    TabKey HostOf(int index) const override;
    int ActiveIndex() const override { return protocol_.ActiveIndex(); }
    void SetActiveIndex(int index) override { protocol_.SetActive(index); }
    void RemoveTab(int index) override { protocol_.CloseTab(index); }
    bool AutoRefreshOn(int index) const override;
    void PostRefresh(int index, RefreshCommand command, long interval) override;

protected:
    ShellProtocol& protocol_;
};

// A toolbar command to the active tab's host; false without an active tab.
bool PostToActiveTab(ShellProtocol& protocol, HostCommand command);

// HOST_CMD_CAPTURE to the active tab's host; its result (0 when nothing was captured) goes to
// `done`. False without an active tab.
bool CaptureActiveTab(ShellProtocol& protocol, CommandDone done);

}  // namespace xyf
