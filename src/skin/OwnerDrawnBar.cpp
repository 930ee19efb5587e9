#include "skin/OwnerDrawnBar.h"

#include <gdkmm/seat.h>
#include <glibmm/main.h>

namespace xyf {

OwnerDrawnBar::OwnerDrawnBar() {
    // A window of its own: it takes pointer events and clips its children.
    set_has_window(true);
    add_events(Gdk::POINTER_MOTION_MASK | Gdk::ENTER_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    state_.onGetIndex = [this](int& index, int x, int y) {
        if (OnGetIndex) OnGetIndex(*this, index, x, y);
    };
    state_.onChangeIndex = [this](int& index) {
        if (OnChangeIndex) OnChangeIndex(*this, index);
    };
    state_.repaint = [this] { Repaint(); };
    state_.startTimer = [this] {
        timer_.disconnect();
        timer_ = Glib::signal_timeout().connect(
            [this] {
                TimerTick();
                return true;
            },
            OwnerDrawnBarState::kHoverMs);
    };
    state_.stopTimer = [this] { timer_.disconnect(); };
}

OwnerDrawnBar::~OwnerDrawnBar() { timer_.disconnect(); }

void OwnerDrawnBar::TimerTick() {
    if (state_.OverIndex() < 0) return;
    int x = 0, y = 0;
    auto win = get_window();
    if (win) {
        Gdk::ModifierType mask;
        auto pointer = win->get_display()->get_default_seat()->get_pointer();
        win->get_device_position(pointer, x, y, mask);
    }
    state_.TimerTick(x, y);
}

void OwnerDrawnBar::SetCaption(const std::string& c) {
    if (c == caption_) return;
    caption_ = c;
    Repaint();
}

bool OwnerDrawnBar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    // The owner draws the whole control; GTK already paints through an off-screen buffer.
    if (OnDrawControl) {
        cr->save();
        OnDrawControl(*this, cr);
        cr->restore();
    }
    return Gtk::Fixed::on_draw(cr);
}

bool OwnerDrawnBar::on_motion_notify_event(GdkEventMotion* e) {
    int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    if (OnMouseMove) OnMouseMove(*this, x, y);
    state_.MouseMove(x, y);
    return true;
}

bool OwnerDrawnBar::on_enter_notify_event(GdkEventCrossing* e) {
    // The pointer arriving counts as a move: a pointer that jumps onto an item and rests there
    // makes it hot at once.
    if (e->mode != GDK_CROSSING_NORMAL) return false;
    int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    if (OnMouseMove) OnMouseMove(*this, x, y);
    state_.MouseMove(x, y);
    return true;
}

bool OwnerDrawnBar::on_button_press_event(GdkEventButton* e) {
    if (e->type != GDK_BUTTON_PRESS) return true;
    int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    state_.MousePress(x, y);
    if (OnMouseDown) OnMouseDown(*this, static_cast<int>(e->button), x, y);
    return true;
}

bool OwnerDrawnBar::on_button_release_event(GdkEventButton* e) {
    // The control does not keep the mouse: a release away from it is not its event.
    int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    if (x < 0 || y < 0 || x >= get_allocated_width() || y >= get_allocated_height()) return true;
    if (OnMouseUp) OnMouseUp(*this, static_cast<int>(e->button), x, y);
    return true;
}

void OwnerDrawnBar::on_size_allocate(Gtk::Allocation& a) {
    Gtk::Fixed::on_size_allocate(a);
    if (a.get_width() == lastWidth_ && a.get_height() == lastHeight_) return;
    lastWidth_ = a.get_width();
    lastHeight_ = a.get_height();
    if (OnResize) {
        OnResize(*this);
        // Children that OnResize sized or moved take their places in this pass, so the frame
        // being laid out paints them there (a window manager maps the window at its size at once).
        Gtk::Fixed::on_size_allocate(a);
    }
    Repaint();
}

}  // namespace xyf
