/*
 * Runs the main toolbar and its overflow popup from one button table, with the same handlers on
 * both bars told apart by ToolBarId. Hovering records in the table whether the pointer is on a
 * split button's arrow; a press then opens the menu, and a release yields the command. Layout must
 * come first, since fitting and painting use the sizes it sets. While the popup is open, a pointer
 * grab and a 100 ms poll watch for presses elsewhere. Each way of closing it hides the window, and
 * the hide signal gives up the grab.
 */
#include "shell/bars/ToolBarView.h"

#include "settings/Settings.h"
#include "shell/bars/BarPainting.h"
#include "skin/Skin.h"

#include <gdkmm/seat.h>
#include <glibmm/main.h>

#include <algorithm>

namespace xyf {

namespace {

constexpr int kBannerTop = (kToolBarHeight - Banner::kHeight) / 2;

}  // namespace

ToolBarView::ToolBarView() : tools_(InitialToolButtons()) {
    bar_.set_size_request(-1, kToolBarHeight);
    area_.add(bar_);
    // Returning true tells the overlay to use this rectangle. It is read from bannerLeft_ at each
    // placement, so a new fit takes effect the next time the overlay lays out its children.
    area_.signal_get_child_position().connect(
        [this](Gtk::Widget*, Gdk::Rectangle& place) {
            place = Gdk::Rectangle(bannerLeft_, kBannerTop, Banner::kWidth, Banner::kHeight);
            return true;
        },
        false);
    // The banner is the bar's sibling in the overlay, not its child, so showing and hiding must be
    // passed on by hand. It is null until ShowBanner has run.
    bar_.signal_show().connect([this] {
        if (banner_) banner_->Widget().show();
    });
    bar_.signal_hide().connect([this] {
        if (banner_) banner_->Widget().hide();
    });

    // The handlers take id by value because the loop variable is gone by the time they run.
    for (auto [bar, id] : {std::pair{&bar_, ToolBarId::kMain}, std::pair{&bar2_, ToolBarId::kOverflow}}) {
        bar->OnDrawControl = [this, id](OwnerDrawnBar& c, const Cairo::RefPtr<Cairo::Context>& cr) {
            Draw(c, cr, id);
        };
        bar->OnGetIndex = [this, id](OwnerDrawnBar& c, int& index, int x, int y) {
            ToolBarHit hit = ToolBarHitTest(tools_, id, x, y);
            index = hit.index;
            c.set_tooltip_text(hit.hint);
        };
        bar->OnMouseDown = [this](OwnerDrawnBar& c, int button, int, int) {
            if (button == 1) MouseDown(c);
        };
        bar->OnMouseUp = [this, id](OwnerDrawnBar& c, int button, int, int) {
            if (button == 1) MouseUp(c, id);
        };
    }
    // Fitting changes only which bar each row belongs to; the repaint makes that visible.
    bar_.OnResize = [this](OwnerDrawnBar& c) {
        bannerLeft_ = FitToolButtons(tools_, c.get_allocated_width(), Banner::kWidth);
        c.Repaint();
    };
    overflowWindow_.add(bar2_);
    // Showing the window later does not show its child, so the bar is shown once here.
    bar2_.show();
    overflowWindow_.add_events(Gdk::BUTTON_PRESS_MASK);
    // The grab waits for the map event because a pointer grab needs a window that is on screen.
    overflowWindow_.signal_map_event().connect([this](GdkEventAny*) {
        GrabForOverflowBar();
        return false;
    });
    overflowWindow_.signal_hide().connect([this] { ReleaseOverflowGrab(); });
    overflowWindow_.signal_button_press_event().connect([this](GdkEventButton* e) { return PressWhileOverflowOpen(e); },
                                                        false);
}

void ToolBarView::GrabForOverflowBar() {
    Glib::RefPtr<Gdk::Window> window = overflowWindow_.get_window();
    // A repeated map event must not add a second modal grab, as the release removes just one.
    if (overflowGrabbed_ || !window) return;
    // The shell's own windows send their presses here (a grab inside the program); other
    // programs' windows, the tab hosts' pages among them, by a grab of the pointer that still
    // reports presses on the shell's windows to them.
    overflowWindow_.add_modal_grab();
    overflowGrabbed_ = true;
    gdk_seat_grab(gdk_display_get_default_seat(window->get_display()->gobj()), window->gobj(),
                  GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr);
}

void ToolBarView::ReleaseOverflowGrab() {
    // The flag lets the menu, the hide signal and the destructor all call this, and only the first
    // call after a grab has an effect.
    if (!overflowGrabbed_) return;
    overflowGrabbed_ = false;
    overflowWindow_.remove_modal_grab();
    gdk_seat_ungrab(gdk_display_get_default_seat(overflowWindow_.get_display()->gobj()));
}

bool ToolBarView::PressWhileOverflowOpen(GdkEventButton* e) {
    Glib::RefPtr<Gdk::Window> window = overflowWindow_.get_window();
    if (!window || !overflowWindow_.get_visible()) return false;
    int x = 0, y = 0;
    window->get_origin(x, y);
    // Root coordinates are used because the grab can report presses made over other windows, whose
    // local coordinates would not compare.
    const int px = static_cast<int>(e->x_root), py = static_cast<int>(e->y_root);
    // The right and bottom edges are exclusive: a popup at 100 that is 50 wide covers 100 to 149.
    // False lets an inside press go on to the buttons.
    if (px >= x && py >= y && px < x + window->get_width() && py < y + window->get_height()) return false;
    CloseOverflowBar();
    return true;
}

ToolBarView::~ToolBarView() {
    // The timer's callback holds this, so it must not outlive the view.
    overflowTimer_.disconnect();
    ReleaseOverflowGrab();
}

void ToolBarView::Layout(const TextWidthFn& textWidth) {
    LayoutToolButtons(tools_, TheSkin()[kBgButton].Height(), kToolBarHeight, textWidth);
    // Before GTK has given the bar a size its width is tiny and almost nothing would fit, so the
    // design width is the least used here. OnResize later fits to the real width.
    bannerLeft_ = FitToolButtons(tools_, std::max(bar_.get_allocated_width(), static_cast<int>(kDesignWidth)),
                                 Banner::kWidth);
    overflowWindow_.set_size_request(-1, kToolBarHeight);
}

void ToolBarView::ShowNavigation(bool canGoBack, bool canGoForward) {
    if (SetNavigationButtons(tools_, canGoBack, canGoForward)) bar_.Repaint();
}

void ToolBarView::ShowBanner(std::unique_ptr<Banner> banner) {
    banner_ = std::move(banner);
    area_.add_overlay(banner_->Widget());
    // The show and hide handlers cover later changes only, so the present state is copied once.
    banner_->Widget().set_visible(bar_.get_visible());
}

void ToolBarView::Draw(OwnerDrawnBar& bar, const Cairo::RefPtr<Cairo::Context>& cr, ToolBarId id) {
    const Skin& s = TheSkin();
    const int W = bar.get_allocated_width(), H = bar.get_allocated_height();
    const SkinBitmap& bg = s[kBgToolbar];
    DrawSlice(cr, bg, {0, 0, bg.Width(), bg.Height()}, {0, 0, W, H}, false);
    if (id == ToolBarId::kOverflow) {
        SetSourceColour(cr, s.settings.colours.shadow);
        cr->set_line_width(1);
        // Half-pixel offsets put a one-pixel line exactly on pixels: with W = 100 it runs from 0.5
        // to 99.5.
        cr->rectangle(0.5, 0.5, W - 1, H - 1);
        cr->stroke();
    }
    ToolBarPaintInput in;
    in.bgButton = SizeOf(s[kBgButton]);
    in.iconSize = s[kBtnMain].Height();
    in.overIndex = bar.OverIndex();
    in.downIndex = bar.DownIndex();
    const auto font = s.Font();
    // This call also stores each row's Left, which menu placement and the overflow bar's position
    // read later.
    for (const ToolButtonPaint& p : CalcToolBarPaint(tools_, id, in)) {
        for (const BitmapCopy& f : p.frame) CopyBitmap(cr, s[kBgButton], f, false);
        CopyBitmap(cr, p.enabled ? s[kBtnMain] : s[kBtnMainGray], p.icon, true);
        if (p.arrow) CopyBitmap(cr, s[kBtnMain], *p.arrow, true);
        if (p.caption) DrawSkinText(cr, font, s.settings.font.colour, tools_[p.row].Caption, ToSkin(*p.caption), 2);
    }
    if (onDrawn) onDrawn();
}

void ToolBarView::MouseDown(OwnerDrawnBar& bar) {
    ToolDropDown dd = ToolButtonDropDown(tools_, bar.DownIndex());
    // With no menu to open the grab stays, so the overflow bar goes on catching outside presses.
    if (dd.menu == ToolMenu::kNone || !onDropDown) return;
    // The menu takes the pointer for itself.
    ReleaseOverflowGrab();
    onDropDown(dd.menu, bar, dd.x, dd.y);
}

void ToolBarView::MouseUp(OwnerDrawnBar& bar, ToolBarId id) {
    const int pressed = bar.DownIndex();
    // The command is worked out before the down index is cleared, which would lose the pressed
    // row.
    ToolCommand command = ToolButtonRelease(tools_, pressed);
    bar.SetDownIndex(-1);
    bar.Repaint();
    // Any left release closes the overflow bar, even one on no button, and this happens before the
    // command runs so that the grab is gone by then.
    if (id == ToolBarId::kOverflow) {
        overflow_.Close();
        overflowWindow_.hide();
    }
    // onCommand also gets an empty command, for instance after a release on a split button's
    // arrow, so the handler must accept kNone.
    if (command.action == ToolAction::kOpenOverflow)
        OpenOverflowBar();
    else if (onCommand)
        onCommand(command);
}

void ToolBarView::CloseOverflowBar() {
    if (!overflow_.Visible()) return;
    overflow_.Close();
    overflowWindow_.hide();
}

void ToolBarView::OpenOverflowBar() {
    auto* top = dynamic_cast<Gtk::Window*>(bar_.get_toplevel());
    if (!top || !top->get_window()) return;
    OverflowBarPlace place = CalcOverflowBar(tools_, 0);
    int tx = 0, ty = 0, ox = 0, oy = 0;
    // The place is in bar coordinates. It is moved to the window's and then to the screen's: an
    // offset of (300, 40) in a window at (200, 100) gives (500, 140).
    bar_.translate_coordinates(*top, place.left, place.top, tx, ty);
    top->get_window()->get_origin(ox, oy);
    overflowWindow_.set_transient_for(*top);
    overflowWindow_.resize(place.width, kToolBarHeight);
    bar2_.set_size_request(place.width, kToolBarHeight);
    overflowWindow_.move(ox + tx, oy + ty);
    overflowWindow_.show();
    bar2_.Repaint();
    overflow_.Open();
    // Drops a timer left from an earlier opening, so that a single poll runs.
    overflowTimer_.disconnect();
    overflowTimer_ = Glib::signal_timeout().connect(
        [this, top] {
            Gdk::ModifierType mask{};
            int x = 0, y = 0;
            auto seat = top->get_display()->get_default_seat();
            // If the pointer cannot be read the mask stays empty and counts as no button held.
            if (seat && top->get_window()) top->get_window()->get_device_position(seat->get_pointer(), x, y, mask);
            const bool down = (mask & (Gdk::BUTTON1_MASK | Gdk::BUTTON3_MASK)) != Gdk::ModifierType(0);
            overflow_.Tick(down, bar2_.OverIndex());
            if (!overflow_.Visible()) overflowWindow_.hide();
            // False ends the timeout. That happens after the first press seen, or on the first
            // tick after the bar was closed elsewhere.
            return overflow_.TimerRunning();
        },
        100);
}

}  // namespace xyf
