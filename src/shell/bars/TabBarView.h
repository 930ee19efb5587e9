#pragma once
#include "shell/controller/ShellController.h"
#include "shell/bars/TabBarLayout.h"
#include "skin/OwnerDrawnBar.h"

#include <functional>

namespace xyf {

// The tab bar: the tabs and the bar's buttons painted from the tab flow's bar state, and its
// presses handed to the tab flow.
class TabBarView {
public:
    explicit TabBarView(ShellController& controller);

    Gtk::Widget& Widget() { return bar_; }
    // Height from bg_tabbar.bmp, button sizes from tab_button.bmp.
    void Layout();
    void Repaint() { bar_.Repaint(); }

    // A right press on a tab (the flow remembered which).
    std::function<void()> onTabMenu;
    std::function<void()> onDrawn;

    // As last painted, for the window report.
    OwnerDrawnBar& Bar() { return bar_; }
    const TabBarPaint& LastPaint() const { return paint_; }

private:
    void Draw(const Cairo::RefPtr<Cairo::Context>& cr);

    ShellController& controller_;
    OwnerDrawnBar bar_;
    TabBarPaint paint_;
};

}  // namespace xyf
