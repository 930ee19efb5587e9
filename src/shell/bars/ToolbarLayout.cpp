/*
 * Works out where toolbar buttons go and what they do, using only the table and sizes passed in.
 * LayoutToolButtons sets the sizes, then FitToolButtons splits the rows between the main and
 * overflow bars. Painting and hit testing both walk a bar's rows from the same indent, so they
 * agree on positions. They also write to the table: painting stores Left and hit testing stores
 * DropDownHit, and the press, release and placement functions read those values. OverflowBarState
 * separately tracks whether the overflow bar is open and still being polled.
 */
#include "shell/bars/ToolbarLayout.h"

#include "shell/bars/TabBarLayout.h"

namespace xyf {

ToolButtonTable InitialToolButtons() {
    // Captions are given even to rows that do not show them, because hit testing returns them as
    // hints.
    auto row = [](const char* caption, bool enabled, int image, int kind, bool showCaption, ToolCommand command = {},
                  ToolMenu menu = ToolMenu::kNone) {
        ToolButton b;
        b.Caption = caption;
        b.Enabled = enabled;
        b.ImageIndex = image;
        b.Kind = kind;
        b.ShowCaption = showCaption;
        b.Command = command;
        b.Menu = menu;
        return b;
    };
    using A = ToolAction;
    using H = HostCommand;
    // The order must match ToolRow, whose values index this table; the separators fill the gaps at
    // 3 and 6. Back and Forward start disabled until SetNavigationButtons says otherwise.
    return {{
        row("主页", true, 0, kToolButton, true, {A::kHome}),
        row("后退", false, 1, kToolButton, false, {A::kHostCommand, H::kBack}),
        row("前进", false, 2, kToolButton, false, {A::kHostCommand, H::kForward}),
        row("", true, 8, kToolSeparator, false),
        row("停止", true, 3, kToolButton, false, {A::kHostCommand, H::kStop}),
        row("刷新", true, 4, kToolSplitButton, false, {A::kHostCommand, H::kRefreshNow}, ToolMenu::kRefresh),
        row("", true, 8, kToolSeparator, false),
        row("帐号", true, 5, kToolSplitButton, true, {A::kAccountManager}, ToolMenu::kAccounts),
        row("游戏大厅设置", true, 6, kToolButton, false, {A::kOptions}),
        row("全屏", true, 7, kToolButton, false, {A::kFullScreen}),
        row("", true, 10, kToolButton, false, {A::kOpenOverflow}),
    }};
}

void LayoutToolButtons(ToolButtonTable& buttons, int bgButtonHeight, int toolBarHeight, const TextWidthFn& textWidth) {
    int x = kToolBarIndent;
    for (ToolButton& b : buttons) {
        b.Height = bgButtonHeight;
        b.Left = x;
        if (b.Kind == kToolSeparator) {
            b.Width = kToolSeparatorWidth;
        } else {
            // A button starts square and grows. With height 24 and a 28-pixel caption, a split
            // button is 24 + 28 + 6 + 13 = 71 wide. Without a measuring function the caption
            // counts as 0.
            b.Width = b.Height;
            if (b.ShowCaption) b.Width += (textWidth ? textWidth(b.Caption) : 0) + 6;
            if (b.Kind == kToolSplitButton) b.Width += kToolDropDownExtra;
        }
        b.OnMainBar = true;
        b.Top = (toolBarHeight - bgButtonHeight) / 2;
        x += b.Width;
    }
    // Replaces the square width from the loop. As the last row, it shifts no other row's Left.
    buttons[kToolOverflow].Width = kOverflowButtonWidth;
    buttons[kToolOverflow].OnMainBar = false;
}

int FitToolButtons(ToolButtonTable& buttons, int toolBarWidth, int bannerWidth) {
    // Leaves one pixel free at the right: a bar 1000 wide with a 300-wide banner puts it at 699.
    const int bannerLeft = toolBarWidth - bannerWidth - 1;
    // Right edges where the rows stand on the main bar, whatever bar drew them last.
    int right = kToolBarIndent;
    std::array<int, kToolButtonCount> rightEdge{};
    for (int i = 0; i < kToolButtonCount; ++i) {
        right += buttons[i].Width;
        rightEdge[i] = right;
    }
    // Room for the overflow button is kept even when every row fits. With the banner at 699 and
    // that button 15 wide, a row ending at 683 stays and one ending at 684 moves. Right edges
    // never decrease, so the rows moved are always the last ones before the overflow button.
    for (int i = kToolFullScreen; i >= 0; --i)
        buttons[i].OnMainBar = rightEdge[i] < bannerLeft - buttons[kToolOverflow].Width;
    buttons[kToolOverflow].OnMainBar = !buttons[kToolFullScreen].OnMainBar;
    return bannerLeft;
}

bool SetNavigationButtons(ToolButtonTable& buttons, bool canGoBack, bool canGoForward) {
    // Compared before the assignments, which would hide the difference.
    bool changed = buttons[kToolBack].Enabled != canGoBack || buttons[kToolForward].Enabled != canGoForward;
    buttons[kToolBack].Enabled = canGoBack;
    buttons[kToolForward].Enabled = canGoForward;
    return changed;
}

bool RowOnBar(const ToolButtonTable& buttons, int row, ToolBarId bar) {
    if (bar == ToolBarId::kMain) return buttons[row].OnMainBar;
    // The overflow bar takes what the main bar leaves, except the button that opens it.
    return !buttons[row].OnMainBar && row < kToolOverflow;
}

std::vector<ToolButtonPaint> CalcToolBarPaint(ToolButtonTable& buttons, ToolBarId bar, const ToolBarPaintInput& in) {
    std::vector<ToolButtonPaint> out;
    // The margin that centres the icon: a height of 24 and an icon of 16 give 4.
    const int e = (in.bgButton.height - in.iconSize) / 2;
    // The frame bitmap holds the hover look in its left half and the pressed look in its right
    // half. At 48 wide, half is 24 and each slice is 8.
    const int half = in.bgButton.width / 2;
    const int s = half / 3;
    int x = kToolBarIndent;
    for (int i = 0; i < kToolButtonCount; ++i) {
        if (!RowOnBar(buttons, i, bar)) continue;
        ToolButton& b = buttons[i];
        b.Left = x;
        ToolButtonPaint p;
        p.row = i;
        p.enabled = b.Enabled;
        const bool split = b.Kind == kToolSplitButton;
        const bool down = i == in.downIndex;
        // A press on the arrow leaves the main part looking unpressed.
        const bool mainPressed = down && !b.DropDownHit;
        if (i == in.overIndex) {
            // The two frames of a split button are one pixel apart. At x = 9 and width 60 the main
            // part ends at 56 and the arrow part runs from 57 to 69.
            int mainRight = x + b.Width - (split ? kToolDropDownExtra : 0);
            for (const BitmapCopy& c :
                 ThreeSliceCopies(mainPressed ? half : 0, s, b.Height, {x, b.Top, mainRight, b.Top + b.Height}))
                p.frame.push_back(c);
            if (split) {
                bool arrowPressed = down && b.DropDownHit;
                for (const BitmapCopy& c : ThreeSliceCopies(arrowPressed ? half : 0, s, b.Height,
                                                            {mainRight + 1, b.Top, x + b.Width, b.Top + b.Height}))
                    p.frame.push_back(c);
            }
        }
        // A pressed button's icon and caption move one pixel right and down; the arrow stays in
        // place.
        const int shift = mainPressed ? 1 : 0;
        const int iconLeft = (b.Kind == kToolSeparator ? x : x + e) + shift;
        p.icon = {RectAt(b.ImageIndex * in.iconSize, 0, in.iconSize, in.iconSize),
                  RectAt(iconLeft, b.Top + e + shift, in.iconSize, in.iconSize)};
        if (split)
            p.arrow = BitmapCopy{RectAt(kDropDownArrowCell * in.iconSize, 0, kToolDropDownWidth, in.iconSize),
                                 RectAt(x + b.Width - kToolDropDownWidth, b.Top + e, kToolDropDownWidth, in.iconSize)};
        if (b.ShowCaption) {
            // The right inset is larger on a split button to keep the caption off the arrow: from
            // x = 9 with width 60 it ends at 51.
            PixelRect r{x, b.Top + 2, x + b.Width - (split ? 18 : 6), b.Top + b.Height};
            p.caption = r.Offset(shift, shift);
        }
        out.push_back(std::move(p));
        x += b.Width;
    }
    return out;
}

ToolBarHit ToolBarHitTest(ToolButtonTable& buttons, ToolBarId bar, int x, int y) {
    ToolBarHit hit;
    int left = kToolBarIndent;
    for (int i = 0; i < kToolButtonCount; ++i) {
        if (!RowOnBar(buttons, i, bar)) continue;
        ToolButton& b = buttons[i];
        // Both side edges count, so a pixel shared by two neighbouring buttons goes to the earlier
        // one, which returns first. Separators never match.
        if (left <= x && x <= left + b.Width && b.Top <= y && y < b.Top + b.Height && b.Kind > kToolSeparator) {
            // A disabled button gives its hint but leaves the index at -1, so it cannot be
            // pressed.
            if (b.Enabled) {
                hit.index = i;
                // Stored here because the later press and release get only a row number, not a
                // position. Other rows keep the flag they had.
                if (b.Kind == kToolSplitButton) b.DropDownHit = x > b.Left + b.Width - kToolDropDownWidth;
            }
            hit.hint = b.Caption;
            return hit;
        }
        left += b.Width;
    }
    return hit;
}

ToolCommand ToolButtonCommand(int row) {
    // Built once, on the first call, and separate from the table in use, so the caller needs only
    // a row number.
    static const ToolButtonTable initial = InitialToolButtons();
    if (row < 0 || row >= kToolButtonCount) return {};
    return initial[row].Command;
}

ToolCommand ToolButtonRelease(const ToolButtonTable& buttons, int downIndex) {
    // A down index of -1, meaning nothing is pressed, yields an empty command.
    if (downIndex < 0 || downIndex >= kToolButtonCount) return {};
    const ToolButton& b = buttons[downIndex];
    if (b.Kind == kToolSplitButton && b.DropDownHit) return {};
    return b.Command;
}

ToolDropDown ToolButtonDropDown(const ToolButtonTable& buttons, int downIndex) {
    if (downIndex < 0 || downIndex >= kToolButtonCount) return {};
    const ToolButton& b = buttons[downIndex];
    if (!b.DropDownHit || b.Menu == ToolMenu::kNone) return {};
    ToolDropDown d;
    d.menu = b.Menu;
    d.x = b.Left;
    // One pixel below the button: a Top of 8 and a Height of 24 give 33.
    d.y = b.Top + b.Height + 1;
    return d;
}

OverflowBarPlace CalcOverflowBar(const ToolButtonTable& buttons, int toolBarTop) {
    // Painting starts 9 pixels in, so 18 leaves the same margin at both ends.
    int width = 18;
    // Counts back from the full-screen row and stops at the first row still on the main bar. This
    // relies on FitToolButtons moving only trailing rows.
    for (int i = kToolFullScreen; i >= 0 && !buttons[i].OnMainBar; --i) width += buttons[i].Width;
    const ToolButton& o = buttons[kToolOverflow];
    // Centres the bar under its button. Two 24-wide rows give a width of 66; with the button at
    // 500 and 15 wide, the left is 500 - 51 / 2 = 475.
    return {o.Left - (width - o.Width) / 2, toolBarTop + o.Top + o.Height, width};
}

void OverflowBarState::Open() {
    visible_ = true;
    timer_ = true;
}

void OverflowBarState::Close() {
    visible_ = false;
    timer_ = false;
}

void OverflowBarState::Tick(bool mouseButtonDown, int overIndex) {
    if (!timer_ || !mouseButtonDown) return;
    // Only the first press seen counts. Over a button the bar stays visible, so that the release
    // can still deliver its command and close it.
    timer_ = false;
    if (overIndex < 0) visible_ = false;
}

}  // namespace xyf
