#pragma once
#include "settings/Settings.h"

#include <string>

// What happens when the main window is asked to close, and the order of its destruction.
namespace xyf {

inline constexpr const char* kClosePromptCaption = "关闭提示";
inline constexpr const char* kCloseActionCaptions[3] = {"清除帐号信息并关闭", "导出帐号信息并关闭", "仅仅只是关闭"};
inline constexpr const char* kCloseDontAskCaption = "下次不再提示";
inline constexpr const char* kUserDatFile = "user.dat";

struct ClosePromptAnswer {
    bool ok = false;           // OK pressed (Cancel otherwise)
    long action = kCloseOnly;  // tag of the checked radio button
    bool dontAskAgain = false; // "下次不再提示"
};

// The effects of a close request; the main window implements them.
class CloseRequestWindow {
public:
    virtual ~CloseRequestWindow() = default;
    virtual void HideToTray() = 0;
    // Shows the close prompt modally with the radio button of `checkedAction` checked (none
    // when the value names no action).
    virtual ClosePromptAnswer ShowClosePrompt(long checkedAction) = 0;
    // Close action 0.
    virtual void ClearAccounts() = 0;
    // Close action 1: save dialog, then the account file. Cancelling the dialog still closes.
    virtual void ExportAccounts() = 0;
};

// FormCloseQuery: true when the window may close. Settings writes that fail throw and so
// keep the window open.
bool RunCloseRequest(Settings& settings, CloseRequestWindow& window);

// Close action 0: removes user.dat from the program folder; a missing file is no fault.
// Throws Error when the file exists but cannot be removed.
void RemoveUserDat(const std::string& programFolder);

// The steps of the main window's destruction; the window implements them.
class DestroySteps {
public:
    virtual ~DestroySteps() = default;
    virtual void RemoveTrayIcon() = 0;
    // WM_CLOSE to every tab's host in list order, none of them allowed to hold the shell up;
    // then the list is released.
    virtual void CloseAllTabs() = 0;
    virtual WindowPlacement CurrentPlacement() const = 0;
    virtual bool IsMinimized() const = 0;
    // A downloaded installer that is present and verifies is started.
    virtual void StartPendingInstaller() = 0;
};

// FormDestroy, in order: tray icon, tab hosts, placement, installer. A failed placement write
// does not keep the installer from starting; its error is thrown afterwards.
void RunDestroy(Settings& settings, DestroySteps& steps);

}  // namespace xyf
