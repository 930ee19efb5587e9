#pragma once
#include "skin/ClickPairing.h"
#include "skin/OwnerDrawnBar.h"
#include "skin/Skin.h"

#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <gtkmm/windowgroup.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xyf {

// A window with the skin's frame instead of the system's: caption strip with title and caption
// buttons, border, rounded corners, its own hit test for moving and resizing, skinned dialog
// buttons and nested modal showing. Content goes into Client(), whose origin is the client area's
// top-left corner.
class SkinnedWindow : public Gtk::Window {
public:
    // dialogStyle: a dialog keeps its designed client size and has only the close button.
    SkinnedWindow(bool dialogStyle, int clientWidth, int clientHeight);
    ~SkinnedWindow() override;

    Gtk::Fixed& Client() { return client_; }
    bool DialogStyle() const { return dialogStyle_; }
    int ClientWidth() const;
    int ClientHeight() const;

    // Shows the window and waits until its modal result is set; see the class comment.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    // The skinned window in the platform's modal wait, if any.
    static SkinnedWindow* ModalWaitWindow();
    // The program is ending: every modal wait returns as Cancel, and a later one at once.
    static void SetTerminating(bool t);
    // Runs first for every key going down in any skinned window (the main window hides its
    // overflow bar); nothing when empty.
    static void SetKeyDownHook(std::function<void()> hook);

    void AddDialogButtons(int kind);
    // The dialog buttons take the keyboard, the leftmost (the default) first: Enter and Space
    // press the focused one, Tab and the arrow keys move between them, Esc cancels.
    void FocusDialogButtons();
    const std::vector<OwnerDrawnBar*>& DialogButtons() const { return dialogButtons_; }
    void SetShowSeparator(bool s);

    bool FullScreen() const { return fullScreen_; }
    void SetFullScreen(bool f);

    int HotButton() const { return hotButton_; }
    int PressedButton() const { return pressedButton_; }
    void SetHotButton(int i);
    int Tag() const { return tag_; }
    void SetTag(int t) { tag_ = t; }
    void SetIcon16(const Cairo::RefPtr<Cairo::ImageSurface>& icon) { icon_ = icon; }
    // The last caption geometry from the hit test, for placing the menu button's menu.
    static int StoredButtonTop();
    static int StoredRightEdge();

    // What the close button and the window manager's close do; a modal window ends with 2.
    virtual void Close();
    // The menu button: pops up the main menu at a screen point. The menu takes the pointer and
    // its release: CaptionMenuClosed once it has gone.
    std::function<void(int x, int y)> OnMenuButton;
    void CaptionMenuClosed();
    // The minimise button, when the window does more than minimise (the tray).
    std::function<void()> OnMinimiseButton;

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    bool on_motion_notify_event(GdkEventMotion* e) override;
    bool on_button_press_event(GdkEventButton* e) override;
    bool on_button_release_event(GdkEventButton* e) override;
    bool on_leave_notify_event(GdkEventCrossing* e) override;
    bool on_delete_event(GdkEventAny* e) override;
    // Enter and Esc answer the window while it waits modally, before its focus widget sees them.
    bool on_key_press_event(GdkEventKey* e) override;
    bool on_window_state_event(GdkEventWindowState* e) override;
    void on_size_allocate(Gtk::Allocation& a) override;
    void on_realize() override;

    // Painting of the client area under the children (after the separator).
    virtual void PaintClient(const Cairo::RefPtr<Cairo::Context>&) {}

private:
    void ApplyFrameMargins();
    void UpdateShape();
    void RepaintCaption();
    void ShowHint(int button);
    FrameHit HitAt(int x, int y) const;

    bool dialogStyle_;
    int designedWidth_, designedHeight_;
    Gtk::Fixed client_;
    std::vector<OwnerDrawnBar*> dialogButtons_;
    std::unique_ptr<Gtk::Window> hint_;
    Gtk::Label hintLabel_;
    Glib::RefPtr<Gtk::WindowGroup> ownGroup_;
    Cairo::RefPtr<Cairo::ImageSurface> icon_;
    int hotButton_ = -1, pressedButton_ = -1;
    int modalResult_ = 0, tag_ = 0;
    bool showingModal_ = false;
    bool showSeparator_ = false;
    bool fullScreen_ = false;
    bool maximised_ = false;
    bool buttonHeld_ = false;
    ClickPairing captionClicks_;
    int shapeWidth_ = -1, shapeHeight_ = -1;
    sigc::connection focusMarks_;
};

// Installs the skin's font and text colour for every skinned window (call after LoadSkin).
void ApplySkinStyle();

}  // namespace xyf
