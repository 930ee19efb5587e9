#pragma once
#include "shell/bars/Banner.h"
#include "shell/bars/ToolbarLayout.h"
#include "skin/OwnerDrawnBar.h"

#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>

namespace xyf {

inline constexpr int kToolBarHeight = 40;

// The toolbar: its buttons painted from the button table, the overflow bar that opens under
// its overflow button, and the banner floating over its right end.
class ToolBarView {
public:
    ToolBarView();
    ~ToolBarView();
    ToolBarView(const ToolBarView&) = delete;
    ToolBarView& operator=(const ToolBarView&) = delete;

    // The toolbar with the banner over it, for the window's layout.
    Gtk::Widget& Widget() { return area_; }

    // Button sizes from bg_button.bmp and the captions' widths in the window's font.
    void Layout(const TextWidthFn& textWidth);
    // The active tab's Back/Forward states.
    void ShowNavigation(bool canGoBack, bool canGoForward);
    void SetVisible(bool visible) { bar_.set_visible(visible); }
    // Any key closes the overflow bar.
    void CloseOverflowBar();
    // ADTop, at its place over the toolbar's right end; it comes and goes with the toolbar.
    void ShowBanner(std::unique_ptr<Banner> banner);

    // A released button's command (the overflow button opens the overflow bar itself).
    std::function<void(const ToolCommand& command)> onCommand;
    // A split button's arrow pressed: its menu at (x, y) of `bar`.
    std::function<void(ToolMenu menu, OwnerDrawnBar& bar, int x, int y)> onDropDown;
    // After each paint of either bar.
    std::function<void()> onDrawn;

    // As last laid out and painted, for the window report.
    const ToolButtonTable& Buttons() const { return tools_; }
    OwnerDrawnBar& MainBar() { return bar_; }
    OwnerDrawnBar& OverflowBar() { return bar2_; }
    Gtk::Window& OverflowWindow() { return overflowWindow_; }
    Banner* TheBanner() { return banner_.get(); }

private:
    void Draw(OwnerDrawnBar& bar, const Cairo::RefPtr<Cairo::Context>& cr, ToolBarId id);
    void MouseDown(OwnerDrawnBar& bar);
    void MouseUp(OwnerDrawnBar& bar, ToolBarId id);
    void OpenOverflowBar();
    // While the overflow bar is shown, every press comes to it first: one outside closes it,
    // however short (the button poll sees only presses held across a tick).
    void GrabForOverflowBar();
    void ReleaseOverflowGrab();
    bool PressWhileOverflowOpen(GdkEventButton* e);

    ToolButtonTable tools_;
    OverflowBarState overflow_;
    int bannerLeft_ = 0;
    // The banner floats over the toolbar at bannerLeft_: as a child of the bar it would add to
    // the bar's minimum width and hold the window at its widest size.
    Gtk::Overlay area_;
    OwnerDrawnBar bar_;
    std::unique_ptr<Banner> banner_;
    Gtk::Window overflowWindow_{Gtk::WINDOW_POPUP};
    OwnerDrawnBar bar2_;
    sigc::connection overflowTimer_;
    bool overflowGrabbed_ = false;
};

}  // namespace xyf
