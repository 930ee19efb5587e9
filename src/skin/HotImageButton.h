/*
 * Declares a drawing widget that keeps its look in a HotButtonState and hands painting and mouse
 * reactions to callbacks, where an unset one is skipped. The state changes through pointer events,
 * timer ticks and the setters. The image index and the tag are just stored for the owner.
 */
#pragma once
#include "skin/HotButtonState.h"

#include <gtkmm/drawingarea.h>

#include <functional>

namespace xyf {

// A small image button with a hot look; its owner draws it. Buttons that share a HotButtonGroup
// (one per parent) are hot one at a time.
class HotImageButton : public Gtk::DrawingArea {
public:
    explicit HotImageButton(HotButtonGroup* group = nullptr);
    ~HotImageButton() override;

    std::function<void(HotImageButton&, const Cairo::RefPtr<Cairo::Context>&)> OnPaint;
    std::function<void(HotImageButton&)> OnClick;
    std::function<void(HotImageButton&, int button, int x, int y)> OnMouseDown;
    std::function<void(HotImageButton&, int button, int x, int y)> OnMouseUp;
    std::function<void(HotImageButton&, int x, int y)> OnMouseMove;

    int State() const { return state_.State(); }
    void SetState(int a) {
        SyncEnabled();
        state_.SetState(a);
    }
    bool Down() const { return state_.Down(); }
    void SetDown(bool d) { state_.SetDown(d); }
    int ImageIndex() const { return imageIndex_; }
    // Stores the number without queueing a redraw, so the new value shows at the next paint.
    void SetImageIndex(int i) { imageIndex_ = i; }
    int Tag() const { return tag_; }
    void SetTag(int t) { tag_ = t; }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    bool on_enter_notify_event(GdkEventCrossing* e) override;
    bool on_leave_notify_event(GdkEventCrossing* e) override;
    bool on_button_press_event(GdkEventButton* e) override;
    bool on_button_release_event(GdkEventButton* e) override;
    bool on_motion_notify_event(GdkEventMotion* e) override;

private:
    bool PointerInside();
    // Sensitivity is pulled in when needed: the state learns of a change at the next crossing,
    // button event, timer tick or SetState.
    void SyncEnabled() { state_.SetEnabled(is_sensitive()); }

    HotButtonState state_;
    sigc::connection timer_;
    int imageIndex_ = -1, tag_ = 0;
    // Set by a press and cleared by the release, which needs it to tell a click from a release
    // alone.
    bool pressedHere_ = false;
};

}  // namespace xyf
