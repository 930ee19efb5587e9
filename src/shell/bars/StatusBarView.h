#pragma once
#include "shell/controller/ShellController.h"
#include "shell/bars/StatusBarLayout.h"
#include "skin/OwnerDrawnBar.h"

#include <functional>

namespace xyf {

// The status bar: the hosts' status text, the active tab's progress, and the window corner at
// its right end, painted from the status bar layout.
class StatusBarView {
public:
    // `showState` tells how the window stands, for its corner.
    StatusBarView(const ShellController& controller, std::function<WindowShowState()> showState);

    Gtk::Widget& Widget() { return bar_; }
    // Height from bg_statusbar.bmp.
    void Layout();
    void Repaint() { bar_.Repaint(); }
    bool Visible() const { return bar_.get_visible(); }
    void SetVisible(bool visible) { bar_.set_visible(visible); }

    std::function<void()> onDrawn;

    // As last painted, for the window report.
    OwnerDrawnBar& Bar() { return bar_; }
    const StatusBarPaint& LastPaint() const { return paint_; }
    int LastProgress() const { return progress_; }

    // Pointer motion over the bar, in its own coordinates: the window's, not the bar's.
    std::function<void(GdkEventMotion* e)> onPointerMoved;

private:
    void Draw(const Cairo::RefPtr<Cairo::Context>& cr);
    // The bar takes input only in its region; presses on the corner reach the window's frame.
    void ApplyRegion();

    const ShellController& controller_;
    std::function<WindowShowState()> showState_;
    OwnerDrawnBar bar_;
    StatusBarPaint paint_;
    int progress_ = 0;
};

}  // namespace xyf
