#pragma once

namespace xyf {

// The commands the shell's menus give; the controller runs them. Tab commands act on the tab
// the tab bar remembered, refresh commands on the active tab.
enum class ShellCommand {
    kNone,                // an item that only opens its submenu
    kCloseTab,            // "关闭标签"
    kLockTab,             // "锁定标签"
    kTabAutoRefresh,      // "自动刷新" > "启用"
    kTabRefreshInterval,  // "自动刷新" > "设置刷新频率"
    kDuplicateTab,        // "复制并新开"
    kProtectTab,          // "保护标签"
    kRefreshAll,          // "全部刷新"
    kRefreshInterval,     // "设置刷新频率"
    kAutoRefresh,         // "启用自动刷新"
    kSaveAccount,         // "保存当前帐号"
    kSwitchProfile,       // "登录帐号"
    kShowHide,            // "显示/隐藏"
    kCheckUpdate,         // "检查新版本"
    kAbout,               // "关于游戏大厅..."
    kAboutPage,           // "关于云帆游戏..."
    kHomePage,            // "云帆游戏首页"
    kCommunityPage,       // "云帆游戏社区"
    kHelpPage,            // "在线帮助"
    kExit,                // "退出"
    kImportAccounts,      // "导入游戏帐号"
    kExportAccounts,      // "导出游戏帐号"
    kManageAccounts,      // "管理帐号数据"
    kMuteTab,             // "静音"
    kMuteAll,             // "全部静音" / "取消全部静音"
    kSnapshot,            // "截图"
};

}  // namespace xyf
