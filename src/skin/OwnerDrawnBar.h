#pragma once
#include "skin/OwnerDrawnBarState.h"

#include <gtkmm/fixed.h>

#include <functional>
#include <string>

namespace xyf {

// The indexed owner-drawn control: it draws nothing itself and knows nothing of its items. Its
// owner answers index queries and draws the whole control; the control tracks the item under the
// pointer (polling it while an item is hot) and the pressed item. It may hold child widgets.
class OwnerDrawnBar : public Gtk::Fixed {
public:
    OwnerDrawnBar();
    ~OwnerDrawnBar() override;

    std::function<void(OwnerDrawnBar&, int& index, int x, int y)> OnGetIndex;
    std::function<void(OwnerDrawnBar&, int& index)> OnChangeIndex;
    std::function<void(OwnerDrawnBar&, const Cairo::RefPtr<Cairo::Context>&)> OnDrawControl;
    // button, x, y in client coordinates
    std::function<void(OwnerDrawnBar&, int button, int x, int y)> OnMouseDown;
    std::function<void(OwnerDrawnBar&, int button, int x, int y)> OnMouseUp;
    std::function<void(OwnerDrawnBar&, int x, int y)> OnMouseMove;
    std::function<void(OwnerDrawnBar&)> OnResize;

    int OverIndex() const { return state_.OverIndex(); }
    int DownIndex() const { return state_.DownIndex(); }
    int FinalIndex() const { return state_.FinalIndex(); }
    int ChevronLeft() const { return state_.ChevronLeft(); }
    void SetOverIndex(int v) { state_.SetOverIndex(v); }
    void SetDownIndex(int v) { state_.SetDownIndex(v); }
    void SetFinalIndex(int v) { state_.SetFinalIndex(v); }
    void SetChevronLeft(int v) { state_.SetChevronLeft(v); }
    int GetIndex(int x, int y) { return state_.GetIndex(x, y); }
    bool HoverTimerRunning() const { return state_.TimerRunning(); }
    // One hover-timer tick now, as the timer would do it.
    void TimerTick();

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h) { hint_ = h; }
    int Tag() const { return tag_; }
    void SetTag(int t) { tag_ = t; }

    void Repaint() { queue_draw(); }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    bool on_motion_notify_event(GdkEventMotion* e) override;
    bool on_enter_notify_event(GdkEventCrossing* e) override;
    bool on_button_press_event(GdkEventButton* e) override;
    bool on_button_release_event(GdkEventButton* e) override;
    void on_size_allocate(Gtk::Allocation& a) override;

private:
    OwnerDrawnBarState state_;
    sigc::connection timer_;
    std::string caption_, hint_;
    int tag_ = 0;
    int lastWidth_ = -1, lastHeight_ = -1;
};

}  // namespace xyf
