#pragma once
#include "skin/OwnerDrawnBar.h"

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>

#include <functional>

namespace xyf {

// What a tab whose host stopped answering shows in place of its page, in the skin's colours:
// "游戏未响应" with "等待" and "重新开始".
class HangNotice : public Gtk::EventBox {
public:
    HangNotice();

    std::function<void()> onWait;
    std::function<void()> onRestart;

    // For the window report.
    Gtk::Widget& WaitButton() { return wait_; }
    Gtk::Widget& RestartButton() { return restart_; }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

private:
    void MakeButton(OwnerDrawnBar& button, const char* caption, std::function<void()>& pressed);

    Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 16};
    Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 8};
    Gtk::DrawingArea text_;
    OwnerDrawnBar wait_, restart_;
};

}  // namespace xyf
