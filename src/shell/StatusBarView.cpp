/*
 * Paints the status bar from the controller's state. Layout takes the height from the skin, and
 * each draw works out the geometry from the bar's current size, then paints back to front:
 * background, text, progress track, window corner. onDrawn is called last, when progress_ and
 * paint_ hold the values of that draw.
 */
#include "shell/StatusBarView.h"

#include "shell/BarPainting.h"
#include "skin/Skin.h"

namespace xyf {

StatusBarView::StatusBarView(const ShellController& controller, std::function<WindowShowState()> showState)
    : controller_(controller), showState_(std::move(showState)) {
    bar_.OnDrawControl = [this](OwnerDrawnBar&, const Cairo::RefPtr<Cairo::Context>& cr) { Draw(cr); };
}

void StatusBarView::Layout() { bar_.set_size_request(-1, TheSkin()[kBgStatusbar].Height()); }

void StatusBarView::Draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    const Skin& s = TheSkin();
    const int W = bar_.get_allocated_width(), H = bar_.get_allocated_height();
    progress_ = controller_.ActiveProgress();
    paint_ = CalcStatusBar({W, H}, SizeOf(s[kBgStatusbar]), SizeOf(s[kProgressbar]), progress_);
    const StatusBarPaint& p = paint_;
    CopyBitmap(cr, s[kBgStatusbar], p.background, false);
    DrawSkinText(cr, s.Font(), s.settings.font.colour, controller_.StatusText(), ToSkin(p.text), 0);
    // Without a track no progress bar is drawn. The fill comes last so that it lies over the caps
    // and the middle.
    if (p.track) {
        for (const BitmapCopy* c : {&p.track->leftCap, &p.track->middle, &p.track->rightCap, &p.track->fill})
            CopyBitmap(cr, s[kProgressbar], *c, false);
    }
    const WindowShowState state = showState_ ? showState_() : WindowShowState::kNormal;
    CopyBitmap(cr, s[kBgStatusbar], WindowCorner(RectAt(0, 0, W, H), SizeOf(s[kBgStatusbar]), state), true);
    if (onDrawn) onDrawn();
}

}  // namespace xyf
