/*
 * Decides what a close request does and runs the steps of the main window's destruction in order.
 * The settings choose between hiding to the tray, asking first and acting at once; the window's
 * part is done through the two interfaces.
 */
#include "shell/window/CloseFlow.h"

#include "platform/Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace xyf {

bool RunCloseRequest(Settings& settings, CloseRequestWindow& window) {
    if (settings.CloseToTray()) {
        window.HideToTray();
        return false;
    }
    if (settings.AskClose()) {
        ClosePromptAnswer answer = window.ShowClosePrompt(settings.ActClose());
        // Cancel leaves the ask flag alone, while the chosen action is stored either way.
        if (answer.ok) settings.SetAskClose(!answer.dontAskAgain);
        settings.SetActClose(answer.action);
        if (!answer.ok) return false;
    }
    // Read from the settings again, so an answer just given already counts for this close.
    switch (settings.ActClose()) {
    case kCloseClearAccounts:
        window.ClearAccounts();
        break;
    case kCloseExportAccounts:
        window.ExportAccounts();
        break;
    default:
        break;
    }
    return true;
}

void RemoveUserDat(const std::string& programFolder) {
    std::string path = programFolder;
    // "/opt/app" gives "/opt/app/user.dat"; an empty folder leaves a path relative to the working
    // directory.
    if (!path.empty() && path.back() != '/') path += '/';
    path += kUserDatFile;
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
        throw Error(FormatText("Cannot delete file \"%s\". %s", {path, std::strerror(errno)}));
}

void RunDestroy(Settings& settings, DestroySteps& steps) {
    steps.RemoveTrayIcon();
    steps.CloseAllTabs();
    std::exception_ptr failed;
    try {
        settings.SaveWindowPlacement(steps.CurrentPlacement(), steps.IsMinimized());
    } catch (...) {
        failed = std::current_exception();
    }
    steps.StartPendingInstaller();
    if (failed) std::rethrow_exception(failed);
}

}  // namespace xyf
