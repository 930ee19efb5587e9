#include "shell/bars/FullScreenNotice.h"

#include <glibmm/main.h>
#include <gtkmm/stylecontext.h>

namespace xyf {

namespace {
// Clear of the window's top border.
constexpr int kTopMargin = 12;
}  // namespace

FullScreenNotice::FullScreenNotice(Gtk::Window& owner) : owner_(owner) {
    window_.set_type_hint(Gdk::WINDOW_TYPE_HINT_NOTIFICATION);
    // In the skin's font and colours, framed as the skin's hints are.
    window_.get_style_context()->add_class("xyf-skin");
    window_.get_style_context()->add_class("xyf-hint");
    // The title names the notice, so it can be found by its text.
    window_.set_title(kFullScreenNoticeText);
    label_.set_text(kFullScreenNoticeText);
    label_.set_margin_start(10);
    label_.set_margin_end(10);
    label_.set_margin_top(4);
    label_.set_margin_bottom(4);
    label_.show();
    window_.add(label_);
    window_.set_transient_for(owner_);
    // The owner grows to full size after the notice was placed: it follows.
    // Its allocation, not its configure event: the width is the new one only once allocated.
    placeOnResize_ = owner_.signal_size_allocate().connect(
        [this](Gtk::Allocation&) {
            if (window_.get_visible()) Place();
        },
        true);
}

FullScreenNotice::~FullScreenNotice() {
    timer_.disconnect();
    placeOnResize_.disconnect();
}

void FullScreenNotice::Show() {
    timer_.disconnect();
    window_.resize(1, 1);
    Place();
    window_.show();
    timer_ = Glib::signal_timeout().connect(
        [this] {
            window_.hide();
            return false;
        },
        kShownMs);
}

void FullScreenNotice::Hide() {
    timer_.disconnect();
    window_.hide();
}

void FullScreenNotice::Place() {
    Glib::RefPtr<Gdk::Window> owner = owner_.get_window();
    if (!owner) return;
    int x = 0, y = 0;
    owner->get_origin(x, y);
    int minimum = 0, natural = 0, minimumHeight = 0, naturalHeight = 0;
    window_.get_preferred_width(minimum, natural);
    window_.get_preferred_height(minimumHeight, naturalHeight);
    window_.move(x + (owner_.get_allocated_width() - natural) / 2, y + kTopMargin);
}

}  // namespace xyf
