/*
 * Paints the tab strip and its buttons and passes pointer events on to the tab flow or the shell
 * controller. Each paint rebuilds paint_ from the flow's bar, the active index and the tabs' lock
 * and sound states. Hit testing reads that same paint_, so a press is judged against what was last
 * drawn. Layout takes the bar height and button sizes from the skin, and painting then uses them.
 */
#include "shell/bars/TabBarView.h"

#include "shell/bars/BarPainting.h"
#include "skin/Skin.h"

#include <vector>

namespace xyf {

namespace {

// GTK numbers the buttons 1 left, 2 middle, 3 right, so a middle press ends up as kOther.
MouseButton ButtonOf(int button) {
    if (button == 1) return MouseButton::kLeft;
    if (button == 3) return MouseButton::kRight;
    return MouseButton::kOther;
}

// A speaker in the skin's text colour: sound waves while it plays, a cross while muted.
void DrawAudioMark(const Cairo::RefPtr<Cairo::Context>& cr, const PixelRect& r, bool muted) {
    cr->save();
    SetSourceColour(cr, TheSkin().settings.font.colour);
    // The shape is drawn on a 16-unit grid scaled by the width alone, so a 32-pixel-wide mark
    // gives s = 2 and the outline starts at x + 4, y + 12.
    const double x = r.left, y = r.top, s = r.Width() / 16.0;
    cr->move_to(x + 2 * s, y + 6 * s);
    cr->line_to(x + 5 * s, y + 6 * s);
    cr->line_to(x + 9 * s, y + 2.5 * s);
    cr->line_to(x + 9 * s, y + 13.5 * s);
    cr->line_to(x + 5 * s, y + 10 * s);
    cr->line_to(x + 2 * s, y + 10 * s);
    cr->close_path();
    cr->fill();
    cr->set_line_width(1.3 * s);
    if (muted) {
        cr->move_to(x + 10.5 * s, y + 5.5 * s);
        cr->line_to(x + 15 * s, y + 10.5 * s);
        cr->move_to(x + 15 * s, y + 5.5 * s);
        cr->line_to(x + 10.5 * s, y + 10.5 * s);
    } else {
        // The angles are radians either side of the positive x axis, so both waves open to the
        // right.
        cr->arc(x + 9 * s, y + 8 * s, 3 * s, -0.8, 0.8);
        // Without a new sub-path cairo would join the end of the first arc to the start of the
        // second with a straight line.
        cr->begin_new_sub_path();
        cr->arc(x + 9 * s, y + 8 * s, 5.5 * s, -0.8, 0.8);
    }
    cr->stroke();
    cr->restore();
}

}  // namespace

TabBarView::TabBarView(ShellController& controller) : controller_(controller) {
    bar_.OnDrawControl = [this](OwnerDrawnBar&, const Cairo::RefPtr<Cairo::Context>& cr) { Draw(cr); };
    bar_.OnGetIndex = [this](OwnerDrawnBar& c, int& index, int x, int y) {
        const int windowHeight = c.get_toplevel()->get_allocated_height();
        TabBarHit hit = TabBarHitTest(controller_.Flow().Bar(), paint_, c.get_allocated_height(), windowHeight, x, y);
        index = hit.index;
        // Set on every call, so the hint from an earlier position does not stay behind.
        c.set_tooltip_text(hit.hint);
    };
    bar_.OnMouseDown = [this](OwnerDrawnBar& c, int button, int x, int y) {
        // A left press on a tab's speaker mark mutes or unmutes it and leaves the tabs as they are.
        const int windowHeight = c.get_toplevel()->get_allocated_height();
        // OverIndex gives only an index; whether the press is on the speaker mark takes a fresh
        // hit test at the press position.
        const TabBarHit hit =
            TabBarHitTest(controller_.Flow().Bar(), paint_, c.get_allocated_height(), windowHeight, x, y);
        if (button == 1 && hit.onAudioMark) {
            controller_.ToggleMute(hit.index);
            return;
        }
        // The flow is told of the press first, even when no menu handler is set. The last argument
        // marks a double click.
        if (controller_.Flow().MouseDown(c.OverIndex(), ButtonOf(button), false) == TabBarAction::kOpenTabMenu &&
            onTabMenu)
            onTabMenu();
    };
    bar_.OnMouseUp = [this](OwnerDrawnBar& c, int button, int, int) {
        if (button != 1) return;
        // Read before the reset below, which would leave -1 to hand to the flow.
        const int pressed = c.DownIndex();
        c.SetDownIndex(-1);
        c.Repaint();
        if (controller_.Flow().MouseUp(pressed) == TabBarAction::kFullScreen) controller_.ToggleFullScreen();
    };
    // The control passes on single presses only; a double click closes the tab under it.
    bar_.signal_button_press_event().connect(
        [this](GdkEventButton* e) {
            // GDK sends the ordinary presses of a double click as well. Returning false for them
            // lets the control handle them, while true below ends the double click here whichever
            // button made it.
            if (e->type != GDK_2BUTTON_PRESS) return false;
            const int over = bar_.GetIndex(static_cast<int>(e->x), static_cast<int>(e->y));
            if (e->button == 1 && over >= 0) controller_.Flow().MouseDown(over, MouseButton::kLeft, true);
            return true;
        },
        false);
}

void TabBarView::Layout() {
    const Skin& s = TheSkin();
    // A width of -1 sets no minimum, so only the height is fixed by the skin.
    bar_.set_size_request(-1, s[kBgTabbar].Height());
    LayoutTabBarButtons(controller_.Flow().Bar(), SizeOf(s[kTabButton]), s[kBgTabbar].Height());
}

void TabBarView::Draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    const Skin& s = TheSkin();
    const TabFlow& flow = controller_.Flow();
    const auto& tabs = controller_.Protocol().Tabs();
    const int W = bar_.get_allocated_width(), H = bar_.get_allocated_height();
    const SkinBitmap& bg = s[kBgTabbar];
    DrawSlice(cr, bg, {0, 0, bg.Width(), bg.Height()}, {0, 0, W, H}, false);
    // Both lists run parallel to the tabs, with one entry per tab index.
    std::vector<bool> locked;
    std::vector<AudioMark> audio;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        locked.push_back(flow.Locked(i));
        // Muted wins over playing: a tab that is both shows the cross.
        audio.push_back(tabs[i].muted ? AudioMark::kMuted : tabs[i].playingAudio ? AudioMark::kPlaying : AudioMark::kNone);
    }
    paint_ = CalcTabBar(controller_.Flow().Bar(), {W, H}, controller_.Protocol().ActiveIndex(), locked, audio);
    for (const TabPaint& t : paint_.tabs) {
        const SkinBitmap& face = t.active ? s[kTabActive] : s[kTabUnactive];
        // The face bitmap is cut into three equal slices, each kTabEdgeSlice wide, and each is
        // drawn into its own target rectangle.
        for (int k = 0; k < 3; ++k)
            DrawSlice(cr, face, {k * kTabEdgeSlice, 0, (k + 1) * kTabEdgeSlice, face.Height()}, ToSkin(t.faceSlices[k]),
                      false);
        if (t.locked && !t.lockIcon.Empty()) {
            // The icons lie side by side in one strip, so the cell number times the icon size
            // gives the left edge.
            const int c = kLockIconImage * kTabIconSize;
            DrawSlice(cr, s[kIco1], {c, 0, c + kTabIconSize, kTabIconSize}, ToSkin(t.lockIcon), true);
        }
        if (t.audio != AudioMark::kNone) DrawAudioMark(cr, t.audioMark, t.audio == AudioMark::kMuted);
        const ShellTab& tab = tabs[t.index];
        DrawSkinText(cr, s.Font(t.active), s.settings.font.colour, ShownCaption(tab), ToSkin(t.text), 0, true);
    }
    // Stands before the early return so that paints without buttons are reported too; paint_ is
    // already up to date here.
    if (onDrawn) onDrawn();
    if (!paint_.drawButtons) return;
    for (int b = 0; b < 4; ++b) {
        const TabBarButton& button = flow.Bar().buttons[b];
        if (!button.visible) continue;
        // The over and down indexes are hit indexes, so the button number is translated before it
        // is compared with them.
        PixelRect src = TabBarButtonFace(button, TabBarButtonHitIndex(b), bar_.OverIndex(), bar_.DownIndex());
        DrawSlice(cr, s[kTabButton], ToSkin(src),
                  {button.left, button.top, button.left + button.width, button.top + button.height}, true);
    }
}

}  // namespace xyf
