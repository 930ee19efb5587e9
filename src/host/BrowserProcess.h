#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/HostChannel.h"
#include "host/RenderingChoice.h"

namespace xyf {

class BrowserControl;

// How this process's browser controls reach the world; set once before the first control.
struct BrowserProcess {
    // The process's arguments: a tab host has program, container, location[, user].
    std::vector<std::string> args;
    // Makes the shell channel of a new control (the first one and those of new windows).
    std::function<std::unique_ptr<HostChannel>(BrowserControl&)> channelFor;
    // Ends the process's main loop; called when a control that may close the process closes.
    std::function<void()> quit;
    // Folder that keeps the account's website data between launches; empty: an empty session.
    std::string sessionFolder;
    // Folder of the web-process extension; empty: "webext" beside the executable.
    std::string extensionFolder;
    // How this process's pages are drawn; set before the first view. The CPU only in tab hosts:
    // WebKitGTK draws nothing on its CPU path into a plug that a socket of its own process embeds,
    // as the shell's in-process tabs are.
    Rendering rendering = Rendering::kGpu;
};

void SetBrowserProcess(BrowserProcess process);

// What SetBrowserProcess() last set; all empty before.
const BrowserProcess& CurrentBrowserProcess();

}  // namespace xyf
