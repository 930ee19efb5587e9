/*
 * Connects a GTK widget to a HotButtonState, which decides the look, and to the owner's callbacks,
 * which draw and react. Enter, leave, press and release each copy the widget's sensitivity into
 * the state before reporting the event. The state in turn asks for redraws and for a polling timer
 * through the two hooks set in the constructor. A click is worked out here from a press and its
 * release.
 */
#include "skin/HotImageButton.h"

#include <gdkmm/seat.h>
#include <glibmm/main.h>

namespace xyf {

HotImageButton::HotImageButton(HotButtonGroup* group) : state_(group) {
    add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK |
               Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
    state_.repaint = [this] { queue_draw(); };
    // The old connection is dropped first, so a second start replaces the timer instead of adding
    // one. The slot returns true to keep repeating until the state passes false or the button is
    // destroyed.
    state_.leaveTimer = [this](bool run) {
        timer_.disconnect();
        if (run)
            timer_ = Glib::signal_timeout().connect(
                [this] {
                    SyncEnabled();
                    state_.LeaveTick(PointerInside());
                    return true;
                },
                HotButtonState::kLeaveMs);
    };
}

// The timer's slot captures this, so it must not outlive the button.
HotImageButton::~HotImageButton() { timer_.disconnect(); }

bool HotImageButton::PointerInside() {
    auto win = get_window();
    if (!win) return false;
    int x = 0, y = 0;
    Gdk::ModifierType mask;
    win->get_device_position(win->get_display()->get_default_seat()->get_pointer(), x, y, mask);
    auto a = get_allocation();
    // The window's origin is the parent's; compare in the button's own coordinates.
    if (get_has_window()) return x >= 0 && y >= 0 && x < a.get_width() && y < a.get_height();
    // Without a window of its own the button sits at an offset in the parent's: at left 10 and
    // width 20 it covers x 10 to 29.
    return x >= a.get_x() && y >= a.get_y() && x < a.get_x() + a.get_width() && y < a.get_y() + a.get_height();
}

bool HotImageButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    if (OnPaint) OnPaint(*this, cr);
    return true;
}

bool HotImageButton::on_enter_notify_event(GdkEventCrossing*) {
    SyncEnabled();
    state_.PointerEnter();
    return true;
}

bool HotImageButton::on_leave_notify_event(GdkEventCrossing*) {
    SyncEnabled();
    state_.PointerLeave();
    return true;
}

bool HotImageButton::on_button_press_event(GdkEventButton* e) {
    // GTK reports a double click as an extra event after the ordinary presses; dropping it keeps
    // one Press per physical press.
    if (e->type != GDK_BUTTON_PRESS) return true;
    pressedHere_ = true;
    SyncEnabled();
    state_.Press();
    if (OnMouseDown) OnMouseDown(*this, static_cast<int>(e->button), static_cast<int>(e->x), static_cast<int>(e->y));
    return true;
}

bool HotImageButton::on_button_release_event(GdkEventButton* e) {
    SyncEnabled();
    state_.Release();
    int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    if (OnMouseUp) OnMouseUp(*this, static_cast<int>(e->button), x, y);
    bool inside = x >= 0 && y >= 0 && x < get_allocated_width() && y < get_allocated_height();
    bool click = pressedHere_ && inside && e->button == 1;
    // Cleared before OnClick runs, so the handler finds the press already finished.
    pressedHere_ = false;
    if (click && OnClick) OnClick(*this);
    return true;
}

bool HotImageButton::on_motion_notify_event(GdkEventMotion* e) {
    if (OnMouseMove) OnMouseMove(*this, static_cast<int>(e->x), static_cast<int>(e->y));
    return true;
}

}  // namespace xyf
