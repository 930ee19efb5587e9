/*
 * Translates GTK key events into the keys of TreeKeyboard, lets that work out the result on the
 * tree, and carries the result out through the side bar's callbacks. Tab is taken out before the
 * translation. A callback that was not set is skipped, yet the key still counts as used.
 */
#include "shell/sidebar/TreeKeys.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <optional>

namespace xyf {

namespace {

std::optional<TreeKeyboard::Key> KeyOf(const GdkEventKey& e) {
    using Key = TreeKeyboard::Key;
    const bool shift = (e.state & GDK_SHIFT_MASK) != 0;
    switch (e.keyval) {
    case GDK_KEY_Up: case GDK_KEY_KP_Up: return Key::kUp;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: return Key::kDown;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: return Key::kHome;
    case GDK_KEY_End: case GDK_KEY_KP_End: return Key::kEnd;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: return Key::kPageUp;
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: return Key::kPageDown;
    case GDK_KEY_Left: case GDK_KEY_KP_Left: return Key::kLeft;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: return Key::kRight;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter: return Key::kEnter;
    case GDK_KEY_Menu: return Key::kMenu;
    // F10 stands for the menu key only together with Shift; plain F10 is left to the caller.
    case GDK_KEY_F10: return shift ? std::optional<Key>(Key::kMenu) : std::nullopt;
    default: return std::nullopt;
    }
}

}  // namespace

bool TreeKeys::Press(const GdkEventKey& e, int pageRows) {
    // Shift+Tab usually arrives as ISO_Left_Tab, not as Tab with a modifier.
    if (e.keyval == GDK_KEY_Tab || e.keyval == GDK_KEY_ISO_Left_Tab || e.keyval == GDK_KEY_KP_Tab) {
        if (commands_.focusSearchBox) commands_.focusSearchBox();
        return true;
    }
    const std::optional<TreeKeyboard::Key> key = KeyOf(e);
    if (!key) return false;
    // The floor of one row comes before the cast: a negative count would turn into a huge page.
    const TreeKeyboard::Result r = keyboard_.Press(tree_, *key, static_cast<std::size_t>(std::max(1, pageRows)));
    switch (r.action) {
    case TreeKeyboard::Action::kNone: break;
    case TreeKeyboard::Action::kMoved:
    case TreeKeyboard::Action::kToggled:
        if (commands_.changed) commands_.changed();
        if (commands_.keepVisible) commands_.keepVisible(r.row);
        break;
    case TreeKeyboard::Action::kLaunch:
        if (commands_.launch) commands_.launch(r.row);
        break;
    case TreeKeyboard::Action::kOpenMenu:
        // Scrolling comes before the menu, which opens at the row and needs it in view.
        if (commands_.changed) commands_.changed();
        if (commands_.keepVisible) commands_.keepVisible(r.row);
        if (commands_.openMenu) commands_.openMenu(r.row);
        break;
    }
    // Also reached for kNone, so a tree key that changed nothing is not passed on.
    return true;
}

}  // namespace xyf
