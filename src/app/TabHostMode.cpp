/*
 * Handles a start that found a running shell: the shell is raised, and tab-host arguments go on to
 * register a host window and run the loop until a close or a disconnect quits it.
 */
#include "app/TabHostMode.h"

#include "app/RunMode.h"
#include "host/HostEndpoint.h"
#include "protocol/Messages.h"
#include "protocol/Payloads.h"

namespace xyf {

int RunWithShell(Bus& shell, const std::vector<std::string>& args, GMainContext* context) {
    shell.Send(shell.ShellWindow(), WM_SHELL_RAISE, 0, 0);
    if (DecideRunMode(args, true) != RunMode::TabHost) return 0;
    return RunTabHost(shell, args, context);
}

int RunTabHost(Bus& shell, const std::vector<std::string>& args, GMainContext* context) {
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    WindowHandle window = shell.CreateWindow({});
    if (!window) return 1;
    HostActions actions;
    actions.close = [loop] { g_main_loop_quit(loop); };
    HostEndpoint endpoint(shell, window, args.size() > 2 ? args[2] : std::string(), actions);
    shell.onDisconnected = [loop] { g_main_loop_quit(loop); };
    auto container = static_cast<std::uint32_t>(ContainerArgument(args));
    // Quitting a loop that is not yet running has no effect, so a connection already lost must be
    // caught here.
    if (endpoint.Register({container, 0}, LaunchTextFromArguments(args)) && shell.Connected())
        g_main_loop_run(loop);
    // The handler holds the loop pointer, so it goes before the loop is released.
    shell.onDisconnected = nullptr;
    g_main_loop_unref(loop);
    return 0;
}

}  // namespace xyf
