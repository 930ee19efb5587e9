#pragma once
#include <array>
#include <string>

namespace xyf {

// The bitmaps of a skin, in the order they are loaded.
enum SkinBitmapId : int {
    kBgStatusbar,
    kBgTitlebar,
    kBgTitlebar2,
    kBgToolbar,
    kBgTabbar,
    kFrame,
    kBtnWindow,
    kBtnMain,
    kBtnMainGray,
    kBgButton,
    kBtnSplit,
    kTabActive,
    kTabUnactive,
    kTabButton,
    kIco1,
    kBgItem,
    kProgressbar,
    kButton,
    kBgMenuitem,
    kBtnSearch,
    kSkinBitmapCount
};

inline constexpr std::array<const char*, kSkinBitmapCount> kSkinBitmapFiles{
    "bg_statusbar.bmp", "bg_titlebar.bmp",  "bg_titlebar2.bmp", "bg_toolbar.bmp",
    "bg_tabbar.bmp",    "frame.bmp",        "btn_window.bmp",   "btn_main.bmp",
    "btn_main_gray.bmp", "bg_button.bmp",   "btn_split.bmp",    "tab_active.bmp",
    "tab_unactive.bmp", "tab_button.bmp",   "ico_1.bmp",        "bg_item.bmp",
    "progressbar.bmp",  "button.bmp",       "bg_menuitem.bmp",  "btn_search.bmp",
};

// The folder of skin `name` under a program folder (which ends with a slash), with a trailing slash.
inline std::string SkinFolder(const std::string& programFolder, const std::string& name) {
    return programFolder + "skin/" + name + "/";
}
inline std::string SkinIniPath(const std::string& folder, const std::string& name) {
    return folder + name + ".ini";
}

}  // namespace xyf
