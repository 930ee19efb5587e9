/*
 * Paints the status bar and limits where it takes input. Each draw reads the progress, status text
 * and window state afresh, has CalcStatusBar and WindowCorner turn them into rectangles, and keeps
 * the progress and main paint for the accessors. ApplyRegion runs apart from drawing, on realize
 * and on resize.
 */
#include "shell/bars/StatusBarView.h"

#include "shell/bars/BarPainting.h"
#include "skin/Skin.h"

#include <algorithm>

namespace xyf {

StatusBarView::StatusBarView(const ShellController& controller, std::function<WindowShowState()> showState)
    : controller_(controller), showState_(std::move(showState)) {
    bar_.OnDrawControl = [this](OwnerDrawnBar&, const Cairo::RefPtr<Cairo::Context>& cr) { Draw(cr); };
    bar_.OnResize = [this](OwnerDrawnBar&) { ApplyRegion(); };
    // Before realize there is no GDK window and ApplyRegion returns early; connected after the
    // default handler, this call finds one.
    bar_.signal_realize().connect([this] { ApplyRegion(); }, true);
    bar_.signal_motion_notify_event().connect(
        [this](GdkEventMotion* e) {
            if (onPointerMoved) onPointerMoved(e);
            return false;
        },
        false);
}

void StatusBarView::ApplyRegion() {
    auto window = bar_.get_window();
    if (!window) return;
    const PixelRect r = StatusBarRegion({bar_.get_allocated_width(), bar_.get_allocated_height()},
                                        SizeOf(TheSkin()[kBgStatusbar]));
    // A bar narrower than half the bitmap would give a negative width: 40 pixels with a 100 pixel
    // bitmap is -10, made 0.
    const cairo_rectangle_int_t own{r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0)};
    cairo_region_t* region = cairo_region_create_rectangle(&own);
    gdk_window_input_shape_combine_region(window->gobj(), region, 0, 0);
    cairo_region_destroy(region);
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
    if (p.track) {
        // The fill comes last because it lies over the middle piece.
        for (const BitmapCopy* c : {&p.track->leftCap, &p.track->middle, &p.track->rightCap, &p.track->fill})
            CopyBitmap(cr, s[kProgressbar], *c, false);
    }
    const WindowShowState state = showState_ ? showState_() : WindowShowState::kNormal;
    // Painted over the background; the bounds start at 0, 0 because drawing uses the bar's own
    // coordinates.
    CopyBitmap(cr, s[kBgStatusbar], WindowCorner(RectAt(0, 0, W, H), SizeOf(s[kBgStatusbar]), state), true);
    if (onDrawn) onDrawn();
}

}  // namespace xyf
