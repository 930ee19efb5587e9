#pragma once
#include "settings/Autostart.h"
#include "settings/Settings.h"

#include <optional>

namespace xyf {

// The pages of the options dialog ("游戏大厅设置") and what they read and write.
enum class OptionsPage : int { kGeneral = 0, kAccounts = 1 };

// "常规": start with the session, the tray flags, the update check and the close prompt.
struct GeneralOptions {
    bool autostart = false;    // "登录桌面后自动运行游戏大厅"
    bool miniToTray = false;   // "最小化到系统托盘图标"
    bool closeToTray = false;  // "点击关闭按钮最小化到系统托盘图标"
    bool checkUpdate = true;   // "启动时检查版本更新"
    bool askClose = true;      // "确认退出程序"
    bool relogin = true;       // "会话过期后自动重新登录"
};

// "表单管理": the save prompt and auto-fill.
struct AccountOptions {
    bool saveForm = true;  // "启用帐号保存提示"
    bool fillForm = true;  // "自动填写页面中已保存的帐号"
};

// What the options dialog closed with OK hands back: the pages that were filled.
struct FilledOptions {
    std::optional<GeneralOptions> general;
    std::optional<AccountOptions> accounts;
};

// The dialog's caption and the texts of its tree and check boxes.
inline constexpr const char* kOptionsCaption = "游戏大厅设置";
inline constexpr const char* kOptionsPageTexts[2] = {"常规", "表单管理"};
inline constexpr const char* kAutostartCaption = "登录桌面后自动运行游戏大厅";
inline constexpr const char* kMiniToTrayCaption = "最小化到系统托盘图标";
inline constexpr const char* kCloseToTrayCaption = "点击关闭按钮最小化到系统托盘图标";
inline constexpr const char* kAutoMaximiseCaption = "软件启动后自动最大化";
inline constexpr const char* kCheckUpdateCaption = "启动时检查版本更新";
inline constexpr const char* kCheckNowCaption = "立即检查";
inline constexpr const char* kAskCloseCaption = "确认退出程序";
inline constexpr const char* kReloginCaption = "会话过期后自动重新登录";
inline constexpr const char* kSaveFormCaption = "启用帐号保存提示";
inline constexpr const char* kFillFormCaption = "自动填写页面中已保存的帐号";

// The image a page's tree row shows: "表单管理" shows the first image while it is selected.
int OptionsTreeImage(OptionsPage row, bool selected);

// What the general page shows when it is first filled: the two tray flags from memory, the
// other keys from the file, and whether the autostart entry starts this program.
GeneralOptions ReadGeneralOptions(const Settings& settings, const AutostartEntry& autostart);
AccountOptions ReadAccountOptions(const Settings& settings);

// Writes the pages that were filled, in order: MiniToTray and CloseToTray (flag and key),
// CheckUpdate, askClose, Relogin, the autostart entry; then SaveForm and FillForm (flag and key). The
// first write that fails throws its Error and the rest is skipped; flags already set keep
// their new values. A page that was never filled writes nothing.
void ApplyOptions(Settings& settings, AutostartEntry& autostart, const std::optional<GeneralOptions>& general,
                  const std::optional<AccountOptions>& accounts);

}  // namespace xyf
