/*
 * Builds a centred column of a text over two buttons and paints it in the skin's colours. Both
 * buttons are set up by MakeButton and differ only in caption and callback. Sizes are read from
 * the skin once, at construction, while fonts and colours are read anew at each drawing.
 */
#include "shell/tabs/HangNotice.h"

#include "skin/Skin.h"
#include "skin/SkinGeometry.h"

namespace xyf {

namespace {
constexpr const char* kHungText = "游戏未响应";
}

HangNotice::HangNotice() {
    set_visible_window(true);
    const FrameMetrics m = TheSkin().Metrics();
    // As wide as both buttons with the 8 pixel gap of row_: buttons of 80 give 168.
    text_.set_size_request(2 * m.dialogButtonWidth + 8, 2 * m.dialogButtonHeight);
    text_.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
        const Skin& s = TheSkin();
        DrawSkinText(cr, s.Font(true), s.settings.font.colour, kHungText,
                     {0, 0, text_.get_allocated_width(), text_.get_allocated_height()}, 1);
        return true;
    });
    MakeButton(wait_, "等待", onWait);
    MakeButton(restart_, "重新开始", onRestart);
    row_.pack_start(wait_, Gtk::PACK_SHRINK);
    row_.pack_start(restart_, Gtk::PACK_SHRINK);
    row_.set_halign(Gtk::ALIGN_CENTER);
    column_.pack_start(text_, Gtk::PACK_SHRINK);
    column_.pack_start(row_, Gtk::PACK_SHRINK);
    column_.set_halign(Gtk::ALIGN_CENTER);
    column_.set_valign(Gtk::ALIGN_CENTER);
    add(column_);
    show_all();
}

// `pressed` is captured by reference, so a callback assigned after construction is still found. It
// must therefore be a member that lives as long as the button, never a temporary.
void HangNotice::MakeButton(OwnerDrawnBar& button, const char* caption, std::function<void()>& pressed) {
    const FrameMetrics m = TheSkin().Metrics();
    button.SetCaption(caption);
    button.set_size_request(m.dialogButtonWidth, m.dialogButtonHeight);
    button.OnGetIndex = [](OwnerDrawnBar& c, int& index, int x, int y) {
        const int i = SingleItemIndex(c.get_allocated_width(), c.get_allocated_height(), x, y);
        // Outside the item the index keeps the value it came with.
        if (i >= 0) index = i;
    };
    button.OnDrawControl = [](OwnerDrawnBar& c, const Cairo::RefPtr<Cairo::Context>& cr) {
        PaintDialogButton(cr, TheSkin(), c.get_allocated_width(), c.get_allocated_height(), c.OverIndex(),
                          c.DownIndex(), c.Caption(), TheSkin().settings.colours.face);
    };
    button.OnMouseUp = [&pressed](OwnerDrawnBar& c, int, int, int) {
        // Fires only when the release is over the item that was pressed, so dragging off the
        // button cancels the click.
        if (c.OverIndex() == c.DownIndex() && pressed) pressed();
    };
}

bool HangNotice::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    // The background goes first; the base class then draws the children over it.
    FillRect(cr, {0, 0, get_allocated_width(), get_allocated_height()}, TheSkin().settings.colours.face);
    return Gtk::EventBox::on_draw(cr);
}

}  // namespace xyf
