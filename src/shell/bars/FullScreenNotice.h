#pragma once
#include <gtkmm/label.h>
#include <gtkmm/window.h>

namespace xyf {

inline constexpr const char* kFullScreenNoticeText = "按 F11 退出全屏";

// The small notice at the top centre of the main window when it enters full screen: how to
// leave it. It goes by itself after about three seconds. A window of its own, so it stays
// above the tabs' embedded pages.
class FullScreenNotice {
public:
    explicit FullScreenNotice(Gtk::Window& owner);
    ~FullScreenNotice();
    FullScreenNotice(const FullScreenNotice&) = delete;
    FullScreenNotice& operator=(const FullScreenNotice&) = delete;

    void Show();
    void Hide();

    static constexpr unsigned kShownMs = 3000;

private:
    // Top centre of the owner, once both sizes are known.
    void Place();

    Gtk::Window& owner_;
    Gtk::Window window_{Gtk::WINDOW_POPUP};
    Gtk::Label label_;
    sigc::connection timer_, placeOnResize_;
};

}  // namespace xyf
