/*
 * Builds the five row tables behind the shell's menus from small helpers that each fill in one
 * kind of MenuEntry. Each table is a function-local static, made on the first call and handed out
 * by const reference, so the reference stays good and the rows do not change afterwards. What
 * varies at run time sits in a row as a function pointer, which ShellMenus calls with its
 * controller once it has the row in hand. ShellMenus turns the rows into GTK items in table order.
 */
#include "shell/menus/ShellMenuTables.h"

#include "shell/controller/ShellController.h"

namespace xyf {

namespace {

// Base of the other rows except the separator: no image, no check mark, and null function
// pointers, so the row is enabled and keeps this caption.
MenuEntry Item(const char* caption, ShellCommand command) {
    MenuEntry e;
    e.caption = caption;
    e.command = command;
    return e;
}

// An item with a check mark showing its command's state.
MenuEntry Check(const char* caption, ShellCommand command) {
    MenuEntry e = Item(caption, command);
    e.check = true;
    return e;
}

// Takes the row by value and hands it back, so it wraps Item and Check alike:
// WithImage(Check(...), 4) keeps its check mark.
MenuEntry WithImage(MenuEntry e, int image) {
    e.image = image;
    return e;
}

// "检查新版本", offered while no check or download runs.
MenuEntry CheckUpdateItem() {
    MenuEntry e = WithImage(Item("检查新版本", ShellCommand::kCheckUpdate), 7);
    // The lambda must capture nothing, or it would not convert to the plain function pointer the
    // row holds.
    e.enabled = [](const ShellController& controller) { return controller.UpdateIdle(); };
    return e;
}

// "全部静音", or "取消全部静音" while every tab is muted.
MenuEntry MuteAllItem() {
    MenuEntry e = Item("全部静音", ShellCommand::kMuteAll);
    e.captionFor = [](const ShellController& controller) {
        return controller.Comforts().AllMuted() ? "取消全部静音" : "全部静音";
    };
    return e;
}

// The menu builders test `separator` first and skip the rest of the row, so the caption is not
// shown.
MenuEntry Separator() {
    MenuEntry e;
    e.caption = "-";
    e.separator = true;
    return e;
}

// The parent row carries kNone, for which Fill connects no handler: choosing it only opens the
// submenu.
MenuEntry Submenu(const char* caption, std::vector<MenuEntry> entries) {
    MenuEntry e = Item(caption, ShellCommand::kNone);
    e.submenu = std::move(entries);
    return e;
}

}  // namespace

const std::vector<MenuEntry>& TabMenuEntries() {
    static const std::vector<MenuEntry> entries{
        Item("关闭标签", ShellCommand::kCloseTab),
        WithImage(Check("锁定标签", ShellCommand::kLockTab), 4),
        Submenu("自动刷新",
                {
                    Check("启用", ShellCommand::kTabAutoRefresh),
                    Item("设置刷新频率", ShellCommand::kTabRefreshInterval),
                }),
        Item("复制并新开", ShellCommand::kDuplicateTab),
        WithImage(Check("保护标签", ShellCommand::kProtectTab), 5),
        Separator(),
        Check("静音", ShellCommand::kMuteTab),
        Item("截图", ShellCommand::kSnapshot),
    };
    return entries;
}

const std::vector<MenuEntry>& RefreshMenuEntries() {
    static const std::vector<MenuEntry> entries{
        Item("全部刷新", ShellCommand::kRefreshAll),
        Item("设置刷新频率", ShellCommand::kRefreshInterval),
        Check("启用自动刷新", ShellCommand::kAutoRefresh),
    };
    return entries;
}

const std::vector<MenuEntry>& AccountMenuEntries() {
    static const std::vector<MenuEntry> entries{
        Item("导入游戏帐号", ShellCommand::kImportAccounts),
        Item("导出游戏帐号", ShellCommand::kExportAccounts),
        Separator(),
        Item("保存当前帐号", ShellCommand::kSaveAccount),
        Item("管理帐号数据", ShellCommand::kManageAccounts),
    };
    return entries;
}

const std::vector<MenuEntry>& MainMenuEntries() {
    static const std::vector<MenuEntry> entries{
        Item("登录帐号", ShellCommand::kSwitchProfile),
        Separator(),
        Item("关于游戏大厅...", ShellCommand::kAbout),
        Item("关于云帆游戏...", ShellCommand::kAboutPage),
        Separator(),
        WithImage(Item("云帆游戏首页", ShellCommand::kHomePage), 6),
        Item("云帆游戏社区", ShellCommand::kCommunityPage),
        Separator(),
        MuteAllItem(),
        Separator(),
        CheckUpdateItem(),
        Item("在线帮助", ShellCommand::kHelpPage),
    };
    return entries;
}

// HostTrayMenu reads these rows too, but only their caption, command, check, enabled and
// separator: an image, a captionFor or a submenu has no effect there.
const std::vector<MenuEntry>& TrayMenuEntries() {
    static const std::vector<MenuEntry> entries{
        Item("显示/隐藏", ShellCommand::kShowHide),
        Item("关于游戏大厅...", ShellCommand::kAbout),
        Item("关于云帆游戏...", ShellCommand::kAboutPage),
        Separator(),
        WithImage(Item("云帆游戏首页", ShellCommand::kHomePage), 6),
        Item("云帆游戏社区", ShellCommand::kCommunityPage),
        Separator(),
        CheckUpdateItem(),
        Separator(),
        Item("退出", ShellCommand::kExit),
    };
    return entries;
}

}  // namespace xyf
