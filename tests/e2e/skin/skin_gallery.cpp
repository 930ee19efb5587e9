// The skin's windows for eyes and for tests.
//
//   skin_gallery gallery            every skinned element in one window, plus a message box
//   skin_gallery dialog             a modal skinned dialog; its link opens a nested message box
//   skin_gallery msgbox KIND [TEXT] a message box of KIND with an optional second text
//
// --skin=NAME first loads another skin; a skin that fails to load is reported ("skin error TEXT")
// and the program goes on with what was loaded, as the shell does.
// The skin is loaded from the program folder as the shell does it. Results go to stdout
// ("result N", "msgbox N"); every skinned window that appears or changes size is reported as
// "window TITLE X Y W H", followed by "close TITLE X Y" and "button TITLE CAPTION X Y" lines with
// screen points at the centres of its close button and dialog buttons.

#include "platform/Error.h"
#include "platform/GtkSetup.h"
#include "skin/OwnerDrawnBar.h"
#include "skin/HotImageButton.h"
#include "skin/LinkLabel.h"
#include "skin/MessageBoxWindow.h"
#include "skin/SkinnedWindow.h"

#include <gtkmm/entry.h>
#include <gtkmm/main.h>
#include <glibmm/main.h>
#include <pangomm/layout.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

using namespace xyf;

namespace {

// The flush matters when stdout is a pipe: the C library would otherwise hold lines back in its
// buffer and a waiting test would not see them.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Reports skinned windows whenever they first show or change geometry.
bool ReportWindows() {
    // Last reported geometry by window. A window not seen before starts as 0,0,0,0, which differs
    // from a shown window's real size, so its first appearance is reported too.
    static std::map<Gtk::Window*, std::tuple<int, int, int, int>> seen;
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
        auto* form = dynamic_cast<SkinnedWindow*>(w);
        // Skips other toplevels and forms that are not on screen yet; the origin below needs an
        // existing GDK window.
        if (!form || !form->get_mapped() || !form->get_window()) continue;
        int x = 0, y = 0;
        form->get_window()->get_origin(x, y);
        auto geo = std::make_tuple(x, y, form->get_allocated_width(), form->get_allocated_height());
        if (seen[form] == geo) continue;
        seen[form] = geo;
        const FrameMetrics m = TheSkin().Metrics();
        const std::string title = form->get_title();
        auto [gx, gy, W, H] = geo;
        Say("window " + title + " " + std::to_string(gx) + " " + std::to_string(gy) + " " + std::to_string(W) + " " +
            std::to_string(H));
        // Entry 0 is the close button, in coordinates relative to the window, hence the added
        // origin. With the window at x 10 and a target from 430 to 458, the reported x is 10 + 444
        // = 454.
        SkinRect close = CaptionButtonTargets(m, W, form->DialogStyle())[0];
        Say("close " + title + " " + std::to_string(gx + (close.left + close.right) / 2) + " " +
            std::to_string(gy + (close.top + close.bottom) / 2));
        for (OwnerDrawnBar* b : form->DialogButtons()) {
            int bx = 0, by = 0;
            // The origin is used as the bar's own top-left corner, so adding half its allocation
            // gives the centre; this relies on the bar having a GDK window of its own.
            b->get_window()->get_origin(bx, by);
            Say("button " + title + " " + b->Caption() + " " + std::to_string(bx + b->get_allocated_width() / 2) + " " +
                std::to_string(by + b->get_allocated_height() / 2));
        }
    }
    // True keeps the timeout running, so later windows and size changes are caught as well.
    return true;
}

// ---- the gallery --------------------------------------------------------------------------------

using Ctx = Cairo::RefPtr<Cairo::Context>;

// Draws one square cell of a horizontal strip at its natural size. Index 2 with side 16 reads
// columns 32 to 48. The index is not checked against the strip's width.
void Icon(const Ctx& cr, const SkinBitmap& strip, int index, int side, int x, int y) {
    DrawSlice(cr, strip, {index * side, 0, (index + 1) * side, side}, {x, y, x + side, y + side}, true);
}

// Measures through a layout made from the drawing context, so the pixel width matches the
// resolution and font options in use there.
int TextWidth(const Ctx& cr, const Pango::FontDescription& font, const std::string& text) {
    auto layout = Pango::Layout::create(cr);
    layout->set_font_description(font);
    layout->set_text(text);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    return w;
}

// The image is a cell number that holds for both the normal and the grey icon strip.
struct ToolItem {
    std::string caption;
    int image, kind;  // kind: 0 separator, 1 button, 2 split button
    bool enabled, showCaption;
};

// DrawToolbar relies on there being eleven entries and on index 10 being the narrow last one; the
// hot and pressed indexes given in Gallery count separators too. A new entry means adjusting all
// of these.
const ToolItem kTools[] = {
    {"主页", 0, 1, true, true},   {"后退", 1, 1, false, false}, {"前进", 2, 1, false, false},
    {"", 8, 0, true, false},      {"停止", 3, 1, true, false},  {"刷新", 4, 2, true, false},
    {"", 8, 0, true, false},      {"帐号", 5, 2, true, true},   {"游戏大厅设置", 6, 1, true, false},
    {"全屏", 7, 1, true, false},  {"", 10, 1, true, false},
};

// The toolbar as the main window draws it: hover frames, icons, drop-down arrows and captions.
void DrawToolbar(OwnerDrawnBar& bar, const Ctx& cr, int hot, int down) {
    const Skin& s = TheSkin();
    const int W = bar.get_allocated_width(), H = bar.get_allocated_height();
    DrawSlice(cr, s[kBgToolbar], {0, 0, s[kBgToolbar].Width(), s[kBgToolbar].Height()}, {0, 0, W, H}, false);
    // Frames are centred in the bar and icons in the frames. With a bar of 44, a frame of 30 and
    // an icon of 24, top is 7 and e is 3.
    const int bh = s[kBgButton].Height(), ih = s[kBtnMain].Height(), e = (bh - ih) / 2, top = (H - bh) / 2;
    // The button bitmap holds two faces side by side: hot on the left, pressed on the right.
    const int half = s[kBgButton].Width() / 2;
    auto font = s.Font();
    int x = 9;
    for (int i = 0; i < 11; ++i) {
        const ToolItem& t = kTools[i];
        // Widths add up by parts: a split button with a 40 pixel caption and a frame height of 30
        // takes 30 + 46 + 13 = 89. The separator's 9 replaces the frame height.
        int w = t.kind == 0 ? 9 : bh;
        if (t.showCaption) w += TextWidth(cr, font, t.caption) + 6;
        if (t.kind == 2) w += 13;
        // Overrides whatever was summed above, so the last item is 15 wide although it counts as a
        // button.
        if (i == 10) w = 15;
        // Separators and disabled items get no frame even when their index is hot or pressed.
        if (t.kind > 0 && t.enabled && (i == hot || i == down)) {
            int src = i == down ? half : 0;
            // A split button's main frame stops 13 pixels short: one for the gap and 12 for the
            // arrow part, which keeps the hot face even while the main part is pressed.
            int mainRight = t.kind == 2 ? x + w - 13 : x + w;
            DrawThreeSlice(cr, s[kBgButton], src, half, 0, bh, {x, top, mainRight, top + bh}, false);
            if (t.kind == 2) DrawThreeSlice(cr, s[kBgButton], 0, half, 0, bh, {mainRight + 1, top, x + w, top + bh}, false);
        }
        const SkinBitmap& icons = t.enabled ? s[kBtnMain] : s[kBtnMainGray];
        // A pressed item's icon and caption move one pixel right and down; the arrow of a split
        // button stays put.
        int shift = i == down ? 1 : 0;
        // A separator is narrower than a frame, so its image starts at the item's edge without the
        // inset.
        Icon(cr, icons, t.image, ih, (t.kind == 0 ? x : x + e) + shift, top + e + shift);
        if (t.kind == 2)
            DrawSlice(cr, s[kBtnMain], {9 * ih, 0, 9 * ih + 12, ih}, {x + w - 12, top + e, x + w, top + e + ih}, true);
        if (t.showCaption)
            DrawSkinText(cr, font, s.settings.font.colour, t.caption,
                         {x + shift, top + 2 + shift, x + w - (t.kind == 2 ? 18 : 6) + shift, top + bh + shift}, 2);
        x += w;
    }
}

void DrawTabBar(OwnerDrawnBar& bar, const Ctx& cr) {
    const Skin& s = TheSkin();
    const int W = bar.get_allocated_width(), H = bar.get_allocated_height();
    DrawSlice(cr, s[kBgTabbar], {0, 0, s[kBgTabbar].Width(), s[kBgTabbar].Height()}, {0, 0, W, H}, false);
    const char* titles[] = {"[小明]星际战舰", "天天消除", "三国霸业"};
    // The tab button bitmap is a grid of four columns by four rows.
    const int bw = s[kTabButton].Width() / 4, bhh = s[kTabButton].Height() / 4;
    int x = 3;
    for (int i = 0; i < 3; ++i) {
        bool active = i == 0;
        // The active tab starts one pixel early and overlaps its left neighbour. The tabs here
        // span 2 to 171, 171 to 339 and 339 to 507.
        int left = active ? x - 1 : x, right = x + 168;
        const SkinBitmap& face = active ? s[kTabActive] : s[kTabUnactive];
        int fh = face.Height();
        // The faces are cut into three 5 pixel pieces: the outer two keep their width while the
        // middle one is stretched, so the rounded ends are not distorted.
        DrawSlice(cr, face, {0, 0, 5, fh}, {left, 0, left + 5, H}, false);
        DrawSlice(cr, face, {5, 0, 10, fh}, {left + 5, 0, right - 5, H}, false);
        DrawSlice(cr, face, {10, 0, 15, fh}, {right - 5, 0, right, H}, false);
        SkinRect text{left + 6, 3, right - 6, H};
        if (i == 2) {
            Icon(cr, s[kIco1], 4, 16, left + 9, (H - 16) / 2 + 2);
            // The icon covers left + 9 to left + 25 and the text now starts at left + 28, leaving
            // a gap of three pixels.
            text.left += 22;
        }
        if (active) {
            // Takes the button's width off the text, so a long title does not run under it.
            text.right -= bw;
            // The close-tab button sits on the active tab.
            int bx = right + 1 - bw - 3, by = (H - bhh) / 2 + 2;
            DrawSlice(cr, s[kTabButton], {0, bhh, bw, 2 * bhh}, {bx, by, bx + bw, by + bhh}, true);
        }
        DrawSkinText(cr, s.Font(active), s.settings.font.colour, titles[i], text, 0);
        x = right;
    }
    // Previous (disabled), next and exit-full-screen buttons at the right end.
    int bx = W - 3;
    // Placed from the right edge inwards, so column 3 ends up outermost. With a bar of 1240 and
    // buttons of 20, they start at 1217, 1197 and 1177. Column 1 takes the disabled look from row
    // 3.
    for (int col : {3, 2, 1}) {
        bx -= bw;
        int row = col == 1 ? 3 : 0;
        int by = (H - bhh) / 2;
        DrawSlice(cr, s[kTabButton], {col * bw, row * bhh, (col + 1) * bw, (row + 1) * bhh}, {bx, by, bx + bw, by + bhh},
                  true);
    }
}

void DrawStatusBar(OwnerDrawnBar& bar, const Ctx& cr) {
    const Skin& s = TheSkin();
    const SkinBitmap& sb = s[kBgStatusbar];
    const int W = bar.get_allocated_width(), H = bar.get_allocated_height(), half = sb.Width() / 2;
    // The left half is stretched over the whole bar first; the right half then covers the right
    // end at its natural width. Swapping the two calls would hide the right end.
    DrawSlice(cr, sb, {0, 0, half, sb.Height()}, {0, 0, W, H}, false);
    DrawSlice(cr, sb, {half, 0, sb.Width(), sb.Height()}, {W - half, 0, W, H}, false);
    const SkinBitmap& pb = s[kProgressbar];
    // The progress bitmap has four cells: left end, track, right end and fill. R is where the
    // right end starts, 200 pixels after the left end, and P is the filled length. With a bar of
    // 1240 and a background 100 wide, R is 1140 and the left end starts at 940.
    const int q = pb.Width() / 4, h = pb.Height(), R = W - sb.Width(), top = (H - h) / 2 + 2, P = 120;
    DrawSlice(cr, pb, {0, 0, q, h}, {R - 200, top, R - 200 + q, top + h}, false);
    DrawSlice(cr, pb, {q, 0, 2 * q, h}, {R - 200 + q, top, R, top + h}, false);
    DrawSlice(cr, pb, {2 * q, 0, 3 * q, h}, {R, top, R + q, top + h}, false);
    // Drawn last so the fill lies over the track; it begins after the left end cell.
    DrawSlice(cr, pb, {3 * q, 0, 4 * q, h}, {R - 200 + q, top, R - 200 + q + P, top + h}, false);
    // The text area stops six pixels before the progress bar.
    DrawSkinText(cr, s.Font(), s.settings.font.colour, "正在打开 星际战舰 …", {6, 0, R - 206, H}, 0);
}

// The side bar: title bar with search box and button, header, tree rows and the splitter strip.
void DrawSideBar(OwnerDrawnBar& bar, const Ctx& cr) {
    const Skin& s = TheSkin();
    const int W = bar.get_allocated_width(), H = bar.get_allocated_height();
    const SkinBitmap& split = s[kBtnSplit];
    // The splitter bitmap stacks seven frames. Its width is set aside on the right, and the side
    // bar's other content is laid out within inner.
    const int S = split.Width(), sh = split.Height() / 7, inner = W - S;
    FillRect(cr, {0, 0, inner, H}, ColourOf({255, 255, 255}));
    const SkinBitmap& tb = s[kBgTitlebar2];
    // Splits an odd width into two fixed ends and a single stretchable column: 61 gives C = 30,
    // column 30 as the middle and 31 to 61 as the right end.
    const int C = (tb.Width() - 1) / 2, th = tb.Height();
    DrawSlice(cr, tb, {0, 0, C, th}, {0, 0, C, th}, false);
    DrawSlice(cr, tb, {C, 0, C + 1, th}, {C, 0, inner - C, th}, false);
    DrawSlice(cr, tb, {C + 1, 0, 2 * C + 1, th}, {inner - C, 0, inner, th}, false);
    const SkinBitmap& sbtn = s[kBtnSearch];
    // The search button has three faces in a row and sits six pixels from the right edge; the box
    // takes the room between the left end piece and the button.
    const int sw = sbtn.Width() / 3, boxRight = inner - sw - 6, by = (th - sbtn.Height()) / 2;
    SkinRect box{C, by + 1, boxRight, by + sbtn.Height() - 1};
    FillRect(cr, box, ColourOf({255, 255, 255}));
    cr->set_source_rgb(0xA3 / 255.0, 0xB6 / 255.0, 0xC8 / 255.0);
    cr->set_line_width(1);
    // Cairo centres a stroke on its path, so a one pixel line is sharp only on half-pixel
    // positions. A box from 30 to 170 is stroked from 30.5 to 169.5 and fills exactly pixel
    // columns 30 and 169.
    cr->rectangle(box.left + 0.5, box.top + 0.5, box.Width() - 1, box.Height() - 1);
    cr->stroke();
    DrawSkinText(cr, s.Font(), ColourOf({0x8A, 0x98, 0xAB}), "搜索游戏", {box.left + 5, box.top, box.right, box.bottom}, 0);
    DrawSlice(cr, sbtn, {sw, 0, 2 * sw, sbtn.Height()}, {boxRight, by, boxRight + sw, by + sbtn.Height()}, true);
    // Header strip: the bottom rows of the toolbar background.
    const SkinBitmap& tool = s[kBgToolbar];
    const int hh = 24, hy = th;
    DrawSlice(cr, tool, {0, tool.Height() - hh, tool.Width(), tool.Height()}, {0, hy, inner, hy + hh}, false);
    DrawSkinText(cr, s.Font(true), s.settings.font.colour, "游戏列表", {3, hy, inner, hy + hh}, 0);
    SetSourceColour(cr, s.settings.colours.shadow);
    // An 18 pixel square frame, on half-pixel positions like the search box. It relies on the line
    // width of 1 set there, since the context keeps it.
    cr->rectangle(inner - 21 + 0.5, hy + 3 + 0.5, 18 - 1, hh - 6 - 1);
    cr->stroke();
    Icon(cr, s[kIco1], 1, 16, inner - 21 + 3, hy + 3 + 1);
    Icon(cr, s[kIco1], 2, 16, inner - 39 + 3, hy + 3 + 1);
    // Tree rows.
    const SkinBitmap& item = s[kBgItem];
    const int rh = item.Height();
    struct Row {
        int indent, icon;
        const char* text;
    };
    const Row rows[] = {{0, 0, "最近玩过的游戏"}, {0, 1, "我的游戏"},  {1, 2, "星际战舰"}, {1, 2, "天天消除"},
                        {0, 1, "角色扮演"},        {1, 2, "三国霸业"},  {1, 2, "仙剑奇缘"}, {0, 0, "休闲益智"},
                        {0, 0, "棋牌竞技"}};
    int y = hy + hh + 2;
    // The count matches the table above, and the selected and hot rows are picked by index, so
    // inserting a row shifts both highlights.
    for (int i = 0; i < 9; ++i, y += rh) {
        const Row& r = rows[i];
        bool selected = i == 3, hot = i == 5;
        if (selected || hot) DrawThreeSlice(cr, item, 0, item.Width(), 0, rh, {0, y, inner, y + rh}, false);
        // Each indent level moves a row by 19 pixels. Level 0 gives 23, with the icon at 6 and the
        // text at 26; level 1 gives 42, with the icon at 25 and the text at 45.
        int tx = 6 + 19 * r.indent + 17;
        Icon(cr, s[kIco1], r.icon, 16, tx - 16 - 1, y + (rh - 16) / 2);
        DrawSkinText(cr, s.Font(), s.settings.font.colour, r.text, {tx + 3, y, inner, y + rh}, 0);
        // Centres the icon in a square as wide as the row is high, at the right edge: with a row
        // height of 22 it starts 19 pixels before inner.
        if (hot) Icon(cr, s[kIco1], 3, 16, inner - rh + (rh - 16) / 2, y + (rh - 16) / 2);
    }
    // Splitter strip with its button (expanded, hot).
    DrawSlice(cr, split, {0, 0, S, sh}, {inner, 0, W, H}, false);
    // Frame 2 is drawn at its natural size halfway down the strip, over frame 0, which was
    // stretched to the full height.
    DrawSlice(cr, split, {0, 2 * sh, S, 3 * sh}, {inner, (H - sh) / 2, W, (H - sh) / 2 + sh}, false);
}

// An owner-drawn menu with a highlighted item, a checked item, icons and a separator.
void DrawMenu(const Ctx& cr, int x, int y) {
    const Skin& s = TheSkin();
    const SkinBitmap& hi = s[kBgMenuitem];
    // Normal items are as high as the highlight bitmap and separators are 8. With a bitmap of 22,
    // the five items and two separators make a menu 126 high.
    const int ih = hi.Height(), w = 180;
    struct Item {
        const char* text;
        int image;
        bool separator, selected, disabled;
    };
    // An image of -1 leaves the icon column empty.
    const Item items[] = {{"登录帐号", -1, false, false, false},   {"", -1, true, false, false},
                          {"云帆游戏首页", 6, false, true, false}, {"云帆游戏社区", -1, false, false, false},
                          {"检查新版本", 7, false, false, true},   {"", -1, true, false, false},
                          {"启用自动刷新", 8, false, false, false}};
    int top = y;
    for (const Item& it : items) {
        int h = it.separator ? 8 : ih;
        // The layers go from back to front: face, then the 22 pixel icon column, then the
        // highlight across both, then icon and text. Another order would let the column cut into
        // the highlight.
        FillRect(cr, {x, top, x + w, top + h}, s.settings.colours.menuFace);
        FillRect(cr, {x, top, x + 22, top + h}, s.settings.colours.menuShadow);
        if (it.separator) {
            FillRect(cr, {x + 24, top + h / 2, x + w - 2, top + h / 2 + 1}, s.settings.colours.menuShadow);
        } else {
            if (it.selected) DrawThreeSlice(cr, hi, 0, hi.Width(), 0, ih, {x, top, x + w, top + ih}, false);
            if (it.image >= 0) Icon(cr, s[kIco1], it.image, 16, x + 3, top + (ih - 16) / 2);
            // The disabled colour is fixed here, while the normal one comes from the skin.
            DrawSkinText(cr, s.Font(), it.disabled ? ColourOf({0x9A, 0xA6, 0xB5}) : s.settings.font.colour, it.text,
                         {x + 25, top, x + w, top + h}, 0);
        }
        top += h;
    }
    SetSourceColour(cr, s.settings.colours.shadow);
    cr->set_line_width(1);
    // Drawn after the loop because the total height is known only then. The border lies just
    // outside the items: with x at 20 it fills pixel columns 19 and 200.
    cr->rectangle(x - 0.5, y - 0.5, w + 1, top - y + 1);
    cr->stroke();
}

// Shows the skinned elements as pictures in fixed states. The bars are drawn by the free functions
// above; the dialog buttons, the link and the star are live children of the page, placed over
// areas that DrawPage leaves free.
class Gallery : public SkinnedWindow {
public:
    // main uses kSide and kTipX to put the two message boxes over the page, so they must keep
    // matching the layout in the constructor and in DrawPage.
    static constexpr int kWidth = 1240, kHeight = 640, kSide = 230, kTipX = 620;
    Gallery() : SkinnedWindow(false, kWidth, kHeight) {
        set_title("星游坊 皮肤一览");
        SkinBitmap ico = TheSkin()[kIco1];
        // Without the icon strip the window is left without an icon of its own.
        if (!ico.Empty()) {
            auto icon = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 16, 16);
            auto cr = Cairo::Context::create(icon);
            Icon(cr, ico, 2, 16, 0, 0);
            SetIcon16(icon);
        }
        const Skin& s = TheSkin();
        const int W = kWidth;
        toolbar_.set_size_request(W, 44);
        // Fixed looks: entry 8 of kTools is drawn hot and entry 4 pressed, wherever the mouse is.
        toolbar_.OnDrawControl = [](OwnerDrawnBar& c, const Ctx& cr) { DrawToolbar(c, cr, 8, 4); };
        Client().put(toolbar_, 0, 0);
        tabbar_.set_size_request(W, s[kBgTabbar].Height());
        tabbar_.OnDrawControl = [](OwnerDrawnBar& c, const Ctx& cr) { DrawTabBar(c, cr); };
        Client().put(tabbar_, 0, 44);
        const int mainTop = 44 + s[kBgTabbar].Height(), status = s[kBgStatusbar].Height();
        // The middle takes what the other bars leave, so the heights add up to kHeight: with a tab
        // bar of 30 and a status bar of 24 it is 640 - 74 - 24 = 542.
        const int mainH = kHeight - mainTop - status;
        side_.set_size_request(kSide, mainH);
        side_.OnDrawControl = [](OwnerDrawnBar& c, const Ctx& cr) { DrawSideBar(c, cr); };
        Client().put(side_, 0, mainTop);
        page_.set_size_request(W - kSide, mainH);
        page_.OnDrawControl = [this](OwnerDrawnBar& c, const Ctx& cr) { DrawPage(c, cr); };
        Client().put(page_, kSide, mainTop);
        statusbar_.set_size_request(W, status);
        statusbar_.OnDrawControl = [](OwnerDrawnBar& c, const Ctx& cr) { DrawStatusBar(c, cr); };
        Client().put(statusbar_, 0, kHeight - status);

        // Dialog buttons in their three looks, and a link label, live on the page.
        const char* captions[] = {"确定", "取消", "是"};
        for (int i = 0; i < 3; ++i) {
            // Managed, so the page deletes the button along with itself and no member is needed to
            // own it.
            auto* b = Gtk::manage(new OwnerDrawnBar());
            b->SetCaption(captions[i]);
            // The button bitmap stacks three faces, hence a third of its height.
            b->set_size_request(s[kButton].Width(), s[kButton].Height() / 3);
            b->OnGetIndex = [](OwnerDrawnBar& c, int& index, int x, int y) {
                int k = SingleItemIndex(c.get_allocated_width(), c.get_allocated_height(), x, y);
                // Outside the item the index is left as the caller set it.
                if (k >= 0) index = k;
            };
            // The loop number is captured by value, since drawing happens long after the loop has
            // ended.
            b->OnDrawControl = [i](OwnerDrawnBar& c, const Ctx& cr) {
                // Fixed looks for the picture: normal, hot, pressed; the mouse still works.
                int over = c.OverIndex() >= 0 ? c.OverIndex() : (i >= 1 ? 0 : -1);
                // Button 0 gets -1 and -1, button 1 gets over 0, and button 2 gets over 0 and down
                // 0. Once the mouse is over a button, its real indexes take over.
                int down = c.OverIndex() >= 0 ? c.DownIndex() : (i == 2 ? 0 : -1);
                PaintDialogButton(cr, TheSkin(), c.get_allocated_width(), c.get_allocated_height(), over, down,
                                  c.Caption(), ColourOf({255, 255, 255}));
            };
            page_.put(*b, 260 + i * (s[kButton].Width() + 8), 344);
        }
        link_.SetHint("访问云帆游戏官网");
        link_.set_size_request(112, 18);
        link_.OnGetIndex = [](OwnerDrawnBar& c, int& index, int x, int y) {
            int k = SingleItemIndex(c.get_allocated_width(), c.get_allocated_height(), x, y);
            if (k >= 0) index = k;
        };
        link_.OnDrawControl = [](OwnerDrawnBar& c, const Ctx& cr) {
            const int w = c.get_allocated_width(), h = c.get_allocated_height();
            FillRect(cr, {0, 0, w, h}, ColourOf({255, 255, 255}));
            // The hint text doubles as the visible label.
            DrawSkinText(cr, TheSkin().Font(), ColourOf({0, 0, 255}), c.Hint(), {0, 0, w, h}, 0);
            // Underlined for the picture as while hovered.
            FillRect(cr, {0, h - 1, w, h}, ColourOf({0, 0, 255}));
        };
        page_.put(link_, 260, 394);
        star_.set_size_request(24, 24);
        star_.OnPaint = [](HotImageButton& b, const Ctx& cr) {
            const SkinBitmap& item = TheSkin()[kBgItem];
            // The background appears once the button leaves state 0; the 16 pixel icon is then
            // centred in 24 pixels by an offset of 4.
            if (b.State() > 0) DrawThreeSlice(cr, item, 0, item.Width(), 0, item.Height(), {0, 0, 24, 24}, false);
            Icon(cr, TheSkin()[kIco1], 3, 16, 4, 4);
        };
        page_.put(star_, 390, 391);
        // Shows the children but not the window itself; main does that after moving it.
        Client().show_all();
    }

private:
    // Paints the page background and the samples at fixed coordinates. The heading at 314 belongs
    // to the child widgets the constructor places from 344 down, so the two have to be moved
    // together.
    void DrawPage(OwnerDrawnBar& c, const Ctx& cr) {
        const Skin& s = TheSkin();
        const int W = c.get_allocated_width(), H = c.get_allocated_height();
        FillRect(cr, {0, 0, W, H}, ColourOf({255, 255, 255}));
        auto bold = s.Font(true);
        auto text = s.settings.font.colour;
        DrawSkinText(cr, bold, text, "菜单", {20, 10, 300, 34}, 0);
        DrawMenu(cr, 20, 40);
        DrawSkinText(cr, bold, text, "小图标 ico_1", {260, 10, 600, 34}, 0);
        // The number of icons follows from the strip's width, so a skin with more icons shows more
        // of them.
        for (int i = 0; i < s[kIco1].Width() / 16; ++i) Icon(cr, s[kIco1], i, 16, 260 + i * 26, 44);
        DrawSkinText(cr, bold, text, "工具栏图标 (可用 / 不可用)", {260, 76, 600, 100}, 0);
        const int ih = s[kBtnMain].Height();
        for (int i = 0; i < 11; ++i) {
            // A pale tile behind the normal icon and the grey one below it. With icons of 24 it
            // runs from 106 to 164, while the icons occupy 108 to 132 and 138 to 162, leaving two
            // pixels at top and bottom.
            FillRect(cr, {260 + i * 32 - 2, 106, 260 + i * 32 + ih + 2, 106 + 2 * ih + 10}, ColourOf({0xF5, 0xF8, 0xFC}));
            Icon(cr, s[kBtnMain], i, ih, 260 + i * 32, 108);
            Icon(cr, s[kBtnMainGray], i, ih, 260 + i * 32, 114 + ih);
        }
        DrawSkinText(cr, bold, text, "标题栏按钮 (普通 / 热点 / 按下)", {260, 180, 600, 204}, 0);
        const SkinBitmap& wb = s[kBtnWindow];
        const FrameMetrics m = s.Metrics();
        for (int row = 0; row < 3; ++row) {
            int y = 210 + row * (m.captionHeight + 2);
            // Stretches the second slice of the title bar behind five buttons. They start at 264,
            // so four pixels of it remain on either side.
            DrawSlice(cr, s[kBgTitlebar], {m.captionEndSlice, 0, 2 * m.captionEndSlice, m.captionHeight}, {260, y, 260 + 5 * m.captionButtonWidth + 8, y + m.captionHeight}, false);
            for (int col = 0; col < 5; ++col)
                DrawSlice(cr, wb, {col * m.captionButtonWidth, row * m.captionButtonHeight, (col + 1) * m.captionButtonWidth, (row + 1) * m.captionButtonHeight},
                          {264 + col * m.captionButtonWidth, y + (m.captionHeight - m.captionButtonHeight) / 2, 264 + (col + 1) * m.captionButtonWidth, y + (m.captionHeight - m.captionButtonHeight) / 2 + m.captionButtonHeight},
                          true);
        }
        DrawSkinText(cr, bold, text, "对话框按钮、链接、收藏按钮", {260, 314, 600, 338}, 0);
        // The tab bar buttons in all four rows.
        const SkinBitmap& tb = s[kTabButton];
        DrawSkinText(cr, bold, text, "标签栏按钮", {20, 200, 240, 224}, 0);
        // The backdrop is four pixels larger than the button sheet on each side, which is why the
        // sheet is drawn from 24, 232.
        DrawSlice(cr, s[kBgTabbar], {0, 0, s[kBgTabbar].Width(), s[kBgTabbar].Height()}, {20, 228, 20 + tb.Width() + 8, 228 + tb.Height() + 8}, false);
        DrawSlice(cr, tb, {0, 0, tb.Width(), tb.Height()}, {24, 232, 24 + tb.Width(), 232 + tb.Height()}, true);
        DrawSkinText(cr, bold, text, "提示框 (两行 / 一行)", {kTipX, 10, kTipX + 330, 34}, 0);
    }

    OwnerDrawnBar toolbar_, tabbar_, side_, page_, statusbar_, link_;
    // Declared before star_, which keeps a pointer to it: members are built in this order and
    // destroyed in reverse, so the group outlives its button.
    HotButtonGroup stars_;
    HotImageButton star_{&stars_};
};

// ---- the dialog ---------------------------------------------------------------------------------

class TestDialog : public SkinnedWindow {
public:
    // A modal form with a link that opens a message box on top of it, which exercises one modal
    // window nested in another.
    TestDialog() : SkinnedWindow(true, 460, 260) {
        set_title("测试对话框");
        set_position(Gtk::WIN_POS_CENTER);
        label_.set_text("这是一个皮肤对话框。");
        Client().put(label_, 20, 60);
        link_.SetHint("打开提示");
        link_.set_size_request(80, 20);
        MakeLinkLabel(link_, TheSkin().settings.colours.face);
        // Assigned after MakeLinkLabel, so this handler stays in force whatever that call
        // installs.
        link_.OnMouseUp = [](OwnerDrawnBar& c, int, int, int) {
            // The pressed look is cleared before the message box opens, because ShowMessageBox
            // gives its result only once the box is closed and the link would look held down until
            // then.
            c.SetDownIndex(-1);
            c.Repaint();
            Say("msgbox " + std::to_string(ShowMessageBox("提示", "嵌套的提示框。", "", 0)));
        };
        Client().put(link_, 20, 20);
        Client().show_all();
        SetShowSeparator(true);
        AddDialogButtons(1);
    }

private:
    Gtk::Label label_;
    OwnerDrawnBar link_;
};

}  // namespace

int main(int argc, char** argv) {
    ForceX11Backend();
    std::string skin = "default";
    if (argc > 1 && std::string(argv[1]).rfind("--skin=", 0) == 0) {
        // Skips the seven characters of "--skin=". The arguments are then shifted by one, so the
        // mode is argv[1] with or without the option.
        skin = argv[1] + 7;
        --argc;
        ++argv;
    }
    std::string mode = argc > 1 ? argv[1] : "gallery";
    // A count of 1 shows GTK just the program name, so it does not try to interpret the mode and
    // its arguments, which are read from argc and argv below.
    int zero = 1;
    Gtk::Main kit(zero, argv);
    try {
        LoadSkin(skin);
    } catch (const Error& e) {
        Say(std::string("skin error ") + e.what());
    }
    // Connected before any mode starts, because the modal calls below run loops of their own, and
    // the windows they open have to be reported from within those.
    Glib::signal_timeout().connect(&ReportWindows, 50);
    if (mode == "gallery") {
        Gallery g;
        g.move(10, 10);
        g.show();
        // Two message boxes on the page: with a second line (Yes/No) and without one (OK).
        const FrameMetrics m = TheSkin().Metrics();
        // Adds the gallery's position, its frame and the page's offset: 10 + border + 230 + 620,
        // so a border of 4 gives 864. pageTop works the same way: a caption of 30 and a tab bar of
        // 30 give 10 + 30 + 44 + 30 = 114, and the boxes go to 154 and 324.
        const int pageLeft = 10 + m.borderWidth + Gallery::kSide + Gallery::kTipX;
        const int pageTop = 10 + m.captionHeight + 44 + TheSkin()[kBgTabbar].Height();
        // Declared after the gallery, so they are destroyed before the window they are transient
        // for.
        MessageBoxWindow yesNo, ok;
        yesNo.set_title("确认");
        yesNo.firstLine.set_text("确定要删除帐号 \"小明\" 吗?");
        yesNo.secondLine.set_text("删除后无法恢复。");
        yesNo.AddDialogButtons(4);
        yesNo.SetShowSeparator(true);
        yesNo.move(pageLeft, pageTop + 40);
        ok.set_title("提示");
        ok.firstLine.set_text("帐号已保存。");
        ok.AddDialogButtons(0);
        ok.SetShowSeparator(true);
        ok.move(pageLeft, pageTop + 210);
        for (MessageBoxWindow* t : {&yesNo, &ok}) {
            // Makes the window manager keep the boxes above the gallery, whose page they are meant
            // to cover.
            t->set_transient_for(g);
            t->show();
        }
        // Closing the gallery hides it, which ends the loop below and with it the program, even if
        // the message boxes are still open.
        g.signal_hide().connect([] { Gtk::Main::quit(); });
        Gtk::Main::run();
        return 0;
    }
    if (mode == "dialog") {
        TestDialog d;
        // The result line comes after the dialog has closed; lines from its nested message box
        // come before it.
        Say("result " + std::to_string(d.ShowModal()));
        return 0;
    }
    // Without KIND this falls through to the usage text and exit code 2. A KIND that is not a
    // number becomes 0 through atoi.
    if (mode == "msgbox" && argc > 2) {
        Say("result " + std::to_string(ShowMessageBox("提示", "确定要删除这个帐号吗?", argc > 3 ? argv[3] : "", std::atoi(argv[2]))));
        return 0;
    }
    std::fprintf(stderr, "usage: skin_gallery gallery | dialog | msgbox KIND [TEXT]\n");
    return 2;
}
