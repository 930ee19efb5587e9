#pragma once
#include "shell/bars/BarGeometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The toolbar's button table, its layout, fitting beside the banner, the overflow bar, and
// hit testing; computed from the skin's bitmap sizes.
namespace xyf {

enum ToolButtonKind : std::int32_t { kToolSeparator = 0, kToolButton = 1, kToolSplitButton = 2 };

inline constexpr int kToolBarIndent = 9;         // first button's left, on both bars
inline constexpr int kToolSeparatorWidth = 9;
inline constexpr int kToolDropDownWidth = 12;    // the arrow part of a split button
inline constexpr int kToolDropDownExtra = 13;    // what a split button adds to its width
inline constexpr int kOverflowButtonWidth = 15;
inline constexpr int kDropDownArrowCell = 9;     // btn_main.bmp cell holding the arrow

// Rows of ToolButtons.
enum ToolRow {
    kToolHome = 0,
    kToolBack = 1,
    kToolForward = 2,
    kToolStop = 4,
    kToolRefresh = 5,
    kToolAccounts = 7,
    kToolOptions = 8,
    kToolFullScreen = 9,
    kToolOverflow = 10,
};
inline constexpr int kToolButtonCount = 11;

// What releasing a row does.
enum class ToolAction { kNone, kHome, kHostCommand, kAccountManager, kOptions, kFullScreen, kOpenOverflow };

// Commands the toolbar posts to the active tab's host; the window maps them to the protocol's
// HOST_CMD_ codes (refresh: the REFRESH_NOW sub-command).
enum class HostCommand { kNone, kBack, kForward, kStop, kRefreshNow };

struct ToolCommand {
    ToolAction action = ToolAction::kNone;
    HostCommand command = HostCommand::kNone;  // for kHostCommand
};

// The drop-down menu of a split button.
enum class ToolMenu { kNone, kRefresh, kAccounts };

struct ToolButton {
    std::string Caption;
    bool Enabled = true;
    std::int32_t ImageIndex = 0;
    std::int32_t Kind = kToolButton;
    bool DropDownHit = false;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool ShowCaption = false;
    bool OnMainBar = true;
    ToolCommand Command;                  // on release
    ToolMenu Menu = ToolMenu::kNone;      // on a press of a split button's arrow
};

using ToolButtonTable = std::array<ToolButton, kToolButtonCount>;

// The table as the program starts with it: every button's caption, icon, kind, command and
// menu.
ToolButtonTable InitialToolButtons();

// Measures a caption in the main window's font; the window supplies it.
using TextWidthFn = std::function<int(const std::string&)>;

// Sizes and main-bar positions of every row from bg_button.bmp's height and the toolbar's
// height; the overflow button is 15 wide and starts off the main bar.
void LayoutToolButtons(ToolButtonTable& buttons, int bgButtonHeight, int toolBarHeight, const TextWidthFn& textWidth);

// Decides which rows fit left of the banner, on their main-bar positions. Returns the banner's
// left edge. The overflow button shows exactly when the full-screen button does not fit.
int FitToolButtons(ToolButtonTable& buttons, int toolBarWidth, int bannerWidth);

// The active tab's navigation state on rows 1 and 2. True when either changed.
bool SetNavigationButtons(ToolButtonTable& buttons, bool canGoBack, bool canGoForward);

// Which bar: the toolbar itself or the overflow bar under it.
enum class ToolBarId { kMain, kOverflow };

// Whether row i is drawn on that bar (the overflow bar never shows the overflow button).
bool RowOnBar(const ToolButtonTable& buttons, int row, ToolBarId bar);

// One row as painted.
struct ToolButtonPaint {
    int row = 0;
    bool enabled = true;                  // icon from btn_main.bmp, else btn_main_gray.bmp
    std::vector<BitmapCopy> frame;        // hover / pressed frame slices from bg_button.bmp
    BitmapCopy icon;                      // from btn_main.bmp or btn_main_gray.bmp
    std::optional<BitmapCopy> arrow;      // drop-down arrow, always from btn_main.bmp
    std::optional<PixelRect> caption;     // right-aligned, vertically centred
};

struct ToolBarPaintInput {
    PixelSize bgButton;     // bg_button.bmp
    int iconSize = 0;       // btn_main.bmp height (cells are square)
    int overIndex = -1;
    int downIndex = -1;
};

// Walks the rows of one bar as drawing does, setting each row's Left.
std::vector<ToolButtonPaint> CalcToolBarPaint(ToolButtonTable& buttons, ToolBarId bar, const ToolBarPaintInput& in);

struct ToolBarHit {
    int index = -1;
    std::string hint;  // also for a disabled button
};

// The row under (x, y) on that bar; sets DropDownHit of an enabled split button.
ToolBarHit ToolBarHitTest(ToolButtonTable& buttons, ToolBarId bar, int x, int y);

ToolCommand ToolButtonCommand(int row);
// The release of the bar's pressed row: nothing when the press was on a split button's arrow
// part, whose menu has already done the work.
ToolCommand ToolButtonRelease(const ToolButtonTable& buttons, int downIndex);

// Where the drop-down menu a press opens goes (bar coordinates): under the row's left edge.
struct ToolDropDown {
    ToolMenu menu = ToolMenu::kNone;
    int x = 0;
    int y = 0;
};
ToolDropDown ToolButtonDropDown(const ToolButtonTable& buttons, int downIndex);

// The overflow bar's horizontal place and width under the overflow button; top is relative to
// the toolbar's parent.
struct OverflowBarPlace {
    int left = 0;
    int top = 0;
    int width = 0;
};
OverflowBarPlace CalcOverflowBar(const ToolButtonTable& buttons, int toolBarTop);

// The overflow bar's open / close rules.
class OverflowBarState {
public:
    bool Visible() const { return visible_; }
    bool TimerRunning() const { return timer_; }
    void Open();
    // A button released on the overflow bar, or a key pressed anywhere in the shell.
    void Close();
    // A 100 ms tick: with a mouse button down, the timer stops and the bar closes unless the
    // pointer is over one of its buttons.
    void Tick(bool mouseButtonDown, int overIndex);

private:
    bool visible_ = false;
    bool timer_ = false;
};

}  // namespace xyf
