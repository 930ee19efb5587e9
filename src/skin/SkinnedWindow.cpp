/*
 * Draws a window's frame itself and turns raw pointer and key events into caption buttons, moves,
 * resizes and dialog answers. Motion and press events go through HitAt, whose result picks the hot
 * button, the cursor or a drag; the release then carries out the button that was pressed.
 * ShowModal runs a nested main loop until modalResult_ becomes non-zero, so Close, the dialog
 * buttons and the key rule end it just by storing a result. The file-scope variables are shared by
 * all skinned windows and hold plain pointers, which the destructor clears. Dialog buttons must be
 * added before they are given the focus.
 */
#include "skin/SkinnedWindow.h"

#include "skin/HintPlacement.h"
#include "skin/HintWindows.h"

#include "platform/Prompter.h"
#include "skin/DialogKeyRule.h"

#include <gdkmm/cursor.h>
#include <gdkmm/seat.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>
#include <glibmm/main.h>
#include <gdk/gdkkeysyms.h>
#include <gdkmm/monitor.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <utility>

namespace xyf {

namespace {

// The outermost window waiting modally. A wait nested inside it leaves this pointer alone, and the
// outer wait resets it when it ends.
SkinnedWindow* g_modalWait = nullptr;
std::function<void()> g_keyDownHook;
bool g_terminating = false;
// Written by HitAt when a hit reports setsHot, in coordinates of the window that was tested; a
// later hit in another skinned window overwrites them.
int g_buttonTop = 0, g_rightEdge = 0;
// A press on a caption that may become a move once the pointer passes the drag threshold.
struct CaptionPress {
    // Compared by address and not owned. Null means that no press is pending.
    const SkinnedWindow* window = nullptr;
    // Screen coordinates of the press, kept so the move can start from there and not from where
    // the threshold was passed.
    int xRoot = 0, yRoot = 0;
} g_captionPress;


// Gives the "#rrggbb" form the style sheet needs, with the fallback used when the colour has no
// RGB value. {128, 128, 128} becomes "#808080", seven characters and a terminator, well within the
// buffer.
std::string CssColour(ColourValue c, Rgb fallback) {
    Rgb rgb = ColourToRgb(c).value_or(fallback);
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb.r, rgb.g, rgb.b);
    return buf;
}

// Makes a font name a single CSS string: a"b becomes "a\"b". Line breaks are dropped because a raw
// one would end the string early and spoil the rule around it.
std::string CssQuoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n' || c == '\r') continue;
        out += c;
    }
    return out + "\"";
}

// Translates a hit code to the edge GDK resizes by. On false, edge is left as it was, so a caller
// may read it only after true.
bool ResizeEdge(int code, Gdk::WindowEdge& edge) {
    switch (code) {
    case kHtLeft: edge = Gdk::WINDOW_EDGE_WEST; return true;
    case kHtRight: edge = Gdk::WINDOW_EDGE_EAST; return true;
    case kHtTop: edge = Gdk::WINDOW_EDGE_NORTH; return true;
    case kHtBottom: edge = Gdk::WINDOW_EDGE_SOUTH; return true;
    case kHtTopLeft: edge = Gdk::WINDOW_EDGE_NORTH_WEST; return true;
    case kHtTopRight: edge = Gdk::WINDOW_EDGE_NORTH_EAST; return true;
    case kHtBottomLeft: edge = Gdk::WINDOW_EDGE_SOUTH_WEST; return true;
    case kHtBottomRight: edge = Gdk::WINDOW_EDGE_SOUTH_EAST; return true;
    default: return false;
    }
}

// Folds keypad and main keys into one rule key, and arrows into the same two directions as Tab.
// Shift+Tab normally arrives as ISO_Left_Tab, which is why that key goes backwards.
RuleKey RuleKeyOf(const GdkEventKey& e) {
    switch (e.keyval) {
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter: return RuleKey::kEnter;
    case GDK_KEY_Escape: return RuleKey::kEscape;
    case GDK_KEY_space: case GDK_KEY_KP_Space: return RuleKey::kSpace;
    case GDK_KEY_Tab: case GDK_KEY_KP_Tab:
    case GDK_KEY_Right: case GDK_KEY_KP_Right: case GDK_KEY_Down: case GDK_KEY_KP_Down: return RuleKey::kNextButton;
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_Left: case GDK_KEY_KP_Left: case GDK_KEY_Up: case GDK_KEY_KP_Up: return RuleKey::kPreviousButton;
    case GDK_KEY_F11: return RuleKey::kF11;
    default: return RuleKey::kOther;
    }
}

// Opposite edges share a cursor. A null result covers codes that do not resize, and the motion
// handler then removes the window's own cursor.
const char* CursorName(int code) {
    switch (code) {
    case kHtLeft: case kHtRight: return "ew-resize";
    case kHtTop: case kHtBottom: return "ns-resize";
    case kHtTopLeft: case kHtBottomRight: return "nwse-resize";
    case kHtTopRight: case kHtBottomLeft: return "nesw-resize";
    default: return nullptr;
    }
}

}  // namespace

void HideHintWindows() { HideHintWindowsBelow(nullptr, nullptr); }

// With waiting null, each visible tooltip-type window is hidden. Otherwise ownHint and windows
// transient for the waiting window are spared.
void HideHintWindowsBelow(GtkWindow* waiting, GtkWindow* ownHint) {
    // Caption hints and the platform's tooltips.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next) {
        GtkWindow* w = GTK_WINDOW(l->data);
        if (!gtk_widget_get_visible(GTK_WIDGET(w)) || gtk_window_get_type_hint(w) != GDK_WINDOW_TYPE_HINT_TOOLTIP)
            continue;
        if (waiting && (w == ownHint || gtk_window_get_transient_for(w) == waiting)) continue;
        gtk_widget_hide(GTK_WIDGET(w));
    }
    // The list belongs to the caller but the windows in it do not, so just the list is freed.
    g_list_free(toplevels);
}

// Runs again for each window constructed, so it is built to be repeated: one provider is
// registered with the screen once, and its text is replaced when the skin's settings give a
// different style sheet.
void ApplySkinStyle() {
    static Glib::RefPtr<Gtk::CssProvider> provider;
    auto screen = Gdk::Screen::get_default();
    if (!screen) return;
    if (!provider) {
        provider = Gtk::CssProvider::create();
        Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    const Skin& skin = TheSkin();
    const auto& f = skin.settings.font;
    // An empty font name becomes Sans and a size of zero or less becomes 9pt, so the rule stays
    // well formed with an incomplete skin.
    std::string css = ".xyf-skin, .xyf-skin * { font-family: " + CssQuoted(f.name.empty() ? "Sans" : f.name) +
                      "; font-size: " + std::to_string(f.size > 0 ? f.size : 9) + "pt; color: " +
                      CssColour(f.colour, {}) + "; }\n" + ".xyf-hint { background-color: " +
                      CssColour(SystemColour(24), {}) + "; border: 1px solid " +
                      CssColour(skin.settings.colours.shadow, {128, 128, 128}) + "; }\n.xyf-hint label { padding: 2px 5px; }\n";
    static std::string loaded;
    if (css == loaded) return;
    // Stored before parsing, so a style sheet the parser rejects is not tried again for each new
    // window.
    loaded = css;
    try {
        provider->load_from_data(css);
    } catch (const Glib::Error&) {
        // A font name the style parser rejects leaves the platform font in place.
    }
}

// The click pairing takes the desktop's double-click time and distance once, here; a later change
// of those settings does not reach an existing window.
SkinnedWindow::SkinnedWindow(bool dialogStyle, int clientWidth, int clientHeight)
    : dialogStyle_(dialogStyle),
      designedWidth_(clientWidth),
      designedHeight_(clientHeight),
      captionClicks_(static_cast<std::uint32_t>(Gtk::Settings::get_default()->property_gtk_double_click_time()),
                     Gtk::Settings::get_default()->property_gtk_double_click_distance()) {
    ApplySkinStyle();
    set_decorated(false);
    set_app_paintable(true);
    get_style_context()->add_class("xyf-skin");
    add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK |
               Gdk::LEAVE_NOTIFY_MASK | Gdk::STRUCTURE_MASK);
    add(client_);
    client_.show();
    // The size request is a minimum for the client area, so a dialog cannot shrink below its
    // design. Other windows get the designed size just as a starting size.
    if (dialogStyle_) client_.set_size_request(clientWidth, clientHeight);
    ApplyFrameMargins();
    FrameMetrics m = TheSkin().Metrics();
    SkinSize outer = DialogOuterSize(m, clientWidth, clientHeight);
    set_default_size(outer.width, outer.height);
    resize(outer.width, outer.height);

    hintLabel_.show();
    // The focus mark moves with the focus.
    focusMarks_ = signal_set_focus().connect([this](Gtk::Widget*) {
        for (OwnerDrawnBar* b : dialogButtons_) b->Repaint();
    });
}

SkinnedWindow::~SkinnedWindow() {
    // The buttons go with the client area after this; losing the focus then must not reach them,
    // and the window must not keep a focused button that is already gone when it is disposed.
    focusMarks_.disconnect();
    unset_focus();
    // Both globals would otherwise dangle if the window were destroyed during its wait or between
    // a caption press and the next motion.
    if (g_modalWait == this) g_modalWait = nullptr;
    if (g_captionPress.window == this) g_captionPress.window = nullptr;
}

SkinnedWindow* SkinnedWindow::ModalWaitWindow() { return g_modalWait; }
void SkinnedWindow::SetTerminating(bool t) {
    g_terminating = t;
    if (!t) return;
    // The platform's own dialogs (the file choosers) wait in loops of their own: they end as
    // Cancel too.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l; l = l->next)
        if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
    g_list_free(toplevels);
    // A nested wait blocked in its loop looks at the flag again.
    g_main_context_wakeup(nullptr);
}
void SkinnedWindow::SetKeyDownHook(std::function<void()> hook) { g_keyDownHook = std::move(hook); }
int SkinnedWindow::StoredButtonTop() { return g_buttonTop; }
int SkinnedWindow::StoredRightEdge() { return g_rightEdge; }

// Before realisation there is no useful allocation, so the outer width is rebuilt from the design:
// with a border of 4 and a design of 300, 308 - 8 gives 300 again.
int SkinnedWindow::ClientWidth() const {
    FrameMetrics m = TheSkin().Metrics();
    int W = get_realized() ? get_allocated_width() : m.borderWidth + designedWidth_ + m.borderWidth;
    return W - 2 * m.borderWidth;
}

// The top inset is the caption, or just a border in full screen. With a caption of 24 and a border
// of 4, a realised height of 228 leaves 200; in full screen a height of 1080 leaves 1072.
int SkinnedWindow::ClientHeight() const {
    FrameMetrics m = TheSkin().Metrics();
    int H = get_realized() ? get_allocated_height() : m.captionHeight + designedHeight_ + m.borderWidth;
    return H - (fullScreen_ ? m.borderWidth : m.captionHeight) - m.borderWidth;
}

// These insets must agree with ClientWidth and ClientHeight, or children would be laid out for an
// area other than the one they get.
void SkinnedWindow::ApplyFrameMargins() {
    FrameMetrics m = TheSkin().Metrics();
    client_.set_margin_left(m.borderWidth);
    client_.set_margin_right(m.borderWidth);
    client_.set_margin_bottom(m.borderWidth);
    client_.set_margin_top(fullScreen_ ? m.borderWidth : m.captionHeight);
}

void SkinnedWindow::SetFullScreen(bool f) {
    if (f == fullScreen_) return;
    fullScreen_ = f;
    ApplyFrameMargins();
    queue_draw();
}

void SkinnedWindow::SetShowSeparator(bool s) {
    showSeparator_ = s;
    queue_draw();
}

void SkinnedWindow::on_realize() {
    Gtk::Window::on_realize();
    UpdateShape();
}

void SkinnedWindow::on_size_allocate(Gtk::Allocation& a) {
    // The buttons moved with the size (maximised, restored): the next motion picks the button
    // under the pointer and its hint afresh.
    if (a.get_width() != get_allocated_width() && !buttonHeld_) SetHotButton(-1);
    Gtk::Window::on_size_allocate(a);
    UpdateShape();
    queue_draw();
}

// Does nothing before realisation, which is why on_realize calls it too. The remembered size
// avoids rebuilding the region on allocations that change nothing.
void SkinnedWindow::UpdateShape() {
    auto win = get_window();
    if (!win) return;
    int W = get_allocated_width(), H = get_allocated_height();
    if (W == shapeWidth_ && H == shapeHeight_) return;
    shapeWidth_ = W;
    shapeHeight_ = H;
    // The X shape extension cuts the corners without needing a compositor.
    auto region = Cairo::Region::create();
    auto rows = WindowShapeRows(W, H);
    for (int y = 0; y < static_cast<int>(rows.size());) {
        // Consecutive rows with the same ends become one rectangle. If row 0 spans 3 to 97, row 1
        // spans 1 to 99 and the next 50 rows span 0 to 100, three rectangles describe all 52 rows.
        int y2 = y + 1;
        while (y2 < static_cast<int>(rows.size()) && rows[y2].left == rows[y].left && rows[y2].right == rows[y].right) ++y2;
        // An empty row adds nothing, so that strip stays outside the window's shape.
        if (rows[y].right > rows[y].left)
            region->do_union(Cairo::RectangleInt{rows[y].left, y, rows[y].right - rows[y].left, y2 - y});
        y = y2;
    }
    win->shape_combine_region(region, 0, 0);
}

// Paints from back to front: face colour, separator, PaintClient, frame, and last the child
// widgets through the base class. Moving the base call earlier would let the background cover the
// children.
bool SkinnedWindow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    const Skin& skin = TheSkin();
    FrameMetrics m = skin.Metrics();
    int W = get_allocated_width(), H = get_allocated_height();
    FillRect(cr, {0, 0, W, H}, skin.settings.colours.face);
    SkinRect client = ClientRectOf(m, W, H, fullScreen_);
    cr->save();
    // The separator and PaintClient work with the client corner as their origin; the restore below
    // returns to window coordinates for PaintFrame.
    cr->translate(client.left, client.top);
    if (showSeparator_) {
        SeparatorLine s = SeparatorOf(m, client.Width(), client.Height());
        FillRect(cr, {s.left, s.y, s.right, s.y + 1}, skin.settings.colours.shadow);
        FillRect(cr, {s.left, s.y + 1, s.right, s.y + 2}, skin.settings.colours.light);
    }
    PaintClient(cr);
    cr->restore();
    FramePaintState st;
    st.dialogStyle = dialogStyle_;
    st.maximised = maximised_;
    st.fullScreen = fullScreen_;
    st.hotButton = hotButton_;
    st.pressedButton = pressedButton_;
    st.title = get_title();
    st.icon = icon_;
    PaintFrame(cr, skin, W, H, st);
    return Gtk::Window::on_draw(cr);
}

void SkinnedWindow::RepaintCaption() {
    FrameMetrics m = TheSkin().Metrics();
    queue_draw_area(0, 0, get_allocated_width(), std::max(m.captionHeight, 1));
}

// Besides answering, it refreshes the shared caption geometry when the hit sets a hot button. The
// menu position in the press handler relies on this having just run.
FrameHit SkinnedWindow::HitAt(int x, int y) const {
    FrameMetrics m = TheSkin().Metrics();
    FrameHit h = FrameHitTest(m, get_allocated_width(), get_allocated_height(), x, y, dialogStyle_, fullScreen_);
    if (h.setsHot) {
        g_buttonTop = h.caption.buttonTop;
        g_rightEdge = h.caption.rightEdge;
    }
    return h;
}

// Takes -1 for no button. A change repaints the caption and moves or hides the hint; the same
// value again costs nothing unless the hint has been hidden.
void SkinnedWindow::SetHotButton(int i) {
    if (i == hotButton_) {
        // A menu or a dialog hid the hint meanwhile: the pointer still on the button shows it again.
        if (i >= 0 && hint_ && !hint_->get_visible()) ShowHint(i);
        return;
    }
    hotButton_ = i;
    RepaintCaption();
    ShowHint(i);
}

// The hint window is made on first use and then reused. The text has to be set before measuring,
// since the natural size decides where PlaceHint puts it.
void SkinnedWindow::ShowHint(int button) {
    if (button < 0) {
        if (hint_) hint_->hide();
        return;
    }
    if (!hint_) {
        hint_ = std::make_unique<Gtk::Window>(Gtk::WINDOW_POPUP);
        hint_->set_type_hint(Gdk::WINDOW_TYPE_HINT_TOOLTIP);
        hint_->get_style_context()->add_class("xyf-skin");
        hint_->get_style_context()->add_class("xyf-hint");
        hint_->add(hintLabel_);
    }
    std::string text = CaptionButtonHint(button);
    hintLabel_.set_text(text);
    // The title names the hint, so the hint window can be found by its text.
    hint_->set_title(text);
    int px = 0, py = 0;
    auto display = get_display();
    display->get_default_seat()->get_pointer()->get_position(px, py);
    // Hidden first: a shown hint keeps its old place while it takes the new text.
    hint_->hide();
    // Asks for the smallest size so that a short text does not inherit the width of a longer one
    // shown before; GTK enlarges it to what the label needs.
    hint_->resize(1, 1);
    int w = 0, h = 0;
    Gtk::Requisition minimum, natural;
    hint_->get_preferred_size(minimum, natural);
    w = natural.width;
    h = natural.height;
    // Stands in when no monitor is found at the pointer.
    Gdk::Rectangle area(0, 0, 1024, 768);
    if (Glib::RefPtr<Gdk::Monitor> monitor = display->get_monitor_at_point(px, py)) monitor->get_geometry(area);
    const HintPoint at = PlaceHint(px, py, w, h,
                                   {area.get_x(), area.get_y(), area.get_x() + area.get_width(),
                                    area.get_y() + area.get_height()});
    hint_->move(at.x, at.y);
    hint_->show();
}

// A pending caption press comes first, then a held button; the pointer is hit-tested for hover and
// cursor just when neither applies.
bool SkinnedWindow::on_motion_notify_event(GdkEventMotion* e) {
    Gtk::Window::on_motion_notify_event(e);
    if (g_captionPress.window == this) {
        const CaptionPress press = g_captionPress;
        // The button is no longer down, so its release went elsewhere; the pending press is
        // dropped and no move starts.
        if (!(e->state & GDK_BUTTON1_MASK)) {
            g_captionPress.window = nullptr;
        } else if (gtk_drag_check_threshold(GTK_WIDGET(gobj()), press.xRoot, press.yRoot, static_cast<int>(e->x_root),
                                            static_cast<int>(e->y_root))) {
            g_captionPress.window = nullptr;
            // Starting from the press point keeps the grabbed spot of the caption under the
            // pointer, without a jump by the threshold distance.
            begin_move_drag(1, press.xRoot, press.yRoot, e->time);
        }
        return true;
    }
    // While a button is held the window keeps the mouse: no hit testing, as with a captured mouse.
    if (buttonHeld_) return true;
    FrameHit h = HitAt(static_cast<int>(e->x), static_cast<int>(e->y));
    if (h.setsHot) SetHotButton(h.button);
    if (auto win = get_window()) {
        const char* name = CursorName(h.code);
        win->set_cursor(name ? Gdk::Cursor::create(get_display(), name) : Glib::RefPtr<Gdk::Cursor>());
    }
    return true;
}

bool SkinnedWindow::on_leave_notify_event(GdkEventCrossing* e) {
    // Leaving the window drops the hot caption button, so no hover look or hint stays behind.
    if (!buttonHeld_ && e->detail != GDK_NOTIFY_INFERIOR && e->mode == GDK_CROSSING_NORMAL) SetHotButton(-1);
    return Gtk::Window::on_leave_notify_event(e);
}

// Sorts a press into caption, resize edge or client. Caption presses stay pending for the motion
// handler, edges go to the window manager at once, and client presses are held until the release.
bool SkinnedWindow::on_button_press_event(GdkEventButton* e) {
    int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
    FrameHit h = HitAt(x, y);
    // Double-clicks come from our own pairing of single presses (see ClickPairing).
    if (e->type != GDK_BUTTON_PRESS) return true;
    Gdk::WindowEdge edge;
    if (e->button == 1 && h.code == kHtCaption) {
        SetHotButton(-1);
        // Press is called first so that dialogs record their clicks as well; a dialog's second
        // click then falls through and may start another move.
        if (captionClicks_.Press(e->time, static_cast<int>(e->x_root), static_cast<int>(e->y_root)) &&
            !dialogStyle_) {
            g_captionPress.window = nullptr;
            if (maximised_) unmaximize();
            else maximize();
            return true;
        }
        // The window manager's move starts only once the pointer moves past the drag threshold:
        // started on the press, it would take the second press of a double-click for itself.
        g_captionPress = {this, static_cast<int>(e->x_root), static_cast<int>(e->y_root)};
        return true;
    }
    // A press anywhere else breaks the pair, so caption, edge, caption in quick succession is not
    // a double-click.
    captionClicks_.Forget();
    if (e->button == 1 && ResizeEdge(h.code, edge)) {
        begin_resize_drag(edge, static_cast<int>(e->button), static_cast<int>(e->x_root), static_cast<int>(e->y_root),
                          e->time);
        return true;
    }
    if (h.code != kHtClient) return true;
    buttonHeld_ = true;
    // The press takes the button that is hot now, or -1 for none, and the release acts on this
    // stored value.
    pressedButton_ = hotButton_;
    RepaintCaption();
    if (pressedButton_ == kCaptionMenu && OnMenuButton) {
        // Turns window coordinates into screen ones: an origin of (100, 50) with a right edge of
        // 700 and a button top of 4 calls the handler with (800, 54).
        int wx = 0, wy = 0;
        get_window()->get_origin(wx, wy);
        OnMenuButton(wx + g_rightEdge, wy + g_buttonTop);
    }
    return true;
}

void SkinnedWindow::CaptionMenuClosed() {
    // The release went to the menu: the press is over, and the caption button under the pointer
    // is hot again.
    buttonHeld_ = false;
    pressedButton_ = -1;
    RepaintCaption();
    auto window = get_window();
    if (!window) return;
    int x = 0, y = 0;
    Gdk::ModifierType mask;
    // The pointer is queried because no motion event may have reached this window while the menu
    // was open.
    window->get_device_position(get_display()->get_default_seat()->get_pointer(), x, y, mask);
    FrameHit h = HitAt(x, y);
    SetHotButton(h.setsHot ? h.button : -1);
}

bool SkinnedWindow::on_button_release_event(GdkEventButton*) {
    if (g_captionPress.window == this) g_captionPress.window = nullptr;
    buttonHeld_ = false;
    // Copied and cleared before acting, so that Close or the minimise handler finds the press
    // already over.
    int p = pressedButton_;
    pressedButton_ = -1;
    SetHotButton(-1);
    RepaintCaption();
    switch (p) {
    case kCaptionClose: Close(); break;
    case kCaptionMaxRestore:
        if (maximised_) unmaximize();
        else maximize();
        break;
    case kCaptionMinimise:
        if (OnMinimiseButton) OnMinimiseButton();
        else iconify();
        break;
    default: break;
    }
    return true;
}

bool SkinnedWindow::on_delete_event(GdkEventAny*) {
    Close();
    // Returning true stops GTK from destroying the window; Close alone decides what the request
    // does.
    return true;
}

// Describes the focus and modal state to RouteKey and carries out its decision. Keys it does not
// claim go on to GTK, which passes them to the focused widget.
bool SkinnedWindow::on_key_press_event(GdkEventKey* e) {
    if (g_keyDownHook) g_keyDownHook();
    KeyPlace place;
    place.inModalWaitWindow = g_modalWait == this && showingModal_;
    const Gtk::Widget* focus = get_focus();
    place.focusOnChild = focus && focus != this && focus->is_ancestor(*this);
    place.tag = tag_;
    // The buttons are kept from the right; the keys count them from the left.
    const int n = static_cast<int>(dialogButtons_.size());
    place.buttonCount = n;
    for (int i = 0; i < n; ++i)
        if (showingModal_ && dialogButtons_[i] == focus) {
            // With three buttons, vector index 2 is the leftmost and becomes 0, and index 0
            // becomes 2. The focus branch below applies the same formula to get back.
            place.focusedButton = n - 1 - i;
            place.focusedButtonResult = dialogButtons_[i]->Tag();
        }
    const KeyDecision d = RouteKey(RuleKeyOf(*e), place);
    if (d.route == KeyRoute::kModalResult) {
        SetModalResult(d.result);
        return true;
    }
    if (d.route == KeyRoute::kFocusButton) {
        dialogButtons_[n - 1 - d.result]->grab_focus();
        return true;
    }
    return Gtk::Window::on_key_press_event(e);
}

bool SkinnedWindow::on_window_state_event(GdkEventWindowState* e) {
    // Follows the state the window manager reports and not our own maximize calls, which it may
    // refuse or which the user may bypass.
    bool m = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    if (m != maximised_) {
        maximised_ = m;
        RepaintCaption();
    }
    return Gtk::Window::on_window_state_event(e);
}

// In a modal wait this just stores the answer; the loop in ShowModal notices it and hides the
// window itself.
void SkinnedWindow::Close() {
    if (showingModal_) {
        modalResult_ = 2;
        return;
    }
    hide();
}

// Positions are worked out once from the current size, or from the design before realisation. The
// vector takes the layout's order, rightmost first, and a second call would append to it.
void SkinnedWindow::AddDialogButtons(int kind) {
    const Skin& skin = TheSkin();
    FrameMetrics m = skin.Metrics();
    int outerWidth = get_realized() ? get_allocated_width() : m.borderWidth + designedWidth_ + m.borderWidth;
    for (const auto& layout : DialogButtonLayout(kind, m, outerWidth, ClientHeight())) {
        // The client area owns the managed button once it is put there; dialogButtons_ keeps plain
        // pointers that last as long as the window's children.
        auto* b = Gtk::manage(new OwnerDrawnBar());
        b->SetCaption(layout.caption);
        b->SetTag(layout.result);
        b->set_size_request(layout.bounds.Width(), layout.bounds.Height());
        b->OnGetIndex = [](OwnerDrawnBar& c, int& index, int x, int y) {
            int i = SingleItemIndex(c.get_allocated_width(), c.get_allocated_height(), x, y);
            // A miss leaves index as the caller set it.
            if (i >= 0) index = i;
        };
        b->OnDrawControl = [this](OwnerDrawnBar& c, const Cairo::RefPtr<Cairo::Context>& cr) {
            const int w = c.get_allocated_width(), h = c.get_allocated_height();
            PaintDialogButton(cr, TheSkin(), w, h, c.OverIndex(), c.DownIndex(), c.Caption(),
                              TheSkin().settings.colours.face);
            if (c.is_focus()) DrawFocusMark(cr, {4, 4, w - 4, h - 5}, TheSkin().settings.font.colour);
        };
        b->OnMouseUp = [this](OwnerDrawnBar& c, int, int, int) {
            // A press dragged off and released over a different index gives no result, so the user
            // can still back out.
            if (c.OverIndex() == c.DownIndex()) SetModalResult(c.Tag());
        };
        client_.put(*b, layout.bounds.left, layout.bounds.top);
        b->show();
        dialogButtons_.push_back(b);
    }
}

void SkinnedWindow::FocusDialogButtons() {
    if (dialogButtons_.empty()) return;
    for (OwnerDrawnBar* b : dialogButtons_) b->set_can_focus(true);
    // The last button in the vector is the leftmost one.
    set_focus(*dialogButtons_.back());
}

// Blocks the caller while the main loop keeps serving events. Zero means still waiting, so an
// answer set before the call is lost and setting 0 ends nothing.
int SkinnedWindow::ShowModal() {
    // While the program ends, every modal wait is answered with Cancel, shown or not.
    if (g_terminating) return kResultCancel;
    modalResult_ = 0;
    showingModal_ = true;
    HideHintWindows();
    // Remembered because g_modalWait changes next, and the clean-up after the loop must undo the
    // same branch.
    bool platformModal = g_modalWait == nullptr;
    if (platformModal) {
        g_modalWait = this;
        set_modal(true);
    } else {
        // Opened from inside another modal wait: on top, and nothing else is disabled. A window
        // group of its own keeps the waiting window's input grab from covering this one.
        ownGroup_ = Gtk::WindowGroup::create();
        ownGroup_->add_window(*this);
        set_keep_above(true);
    }
    show();
    present();
    auto context = Glib::MainContext::get_default();
    while (modalResult_ == 0 && !g_terminating) {
        // Sleeps until there is something to handle, then both conditions are looked at again.
        // SetTerminating wakes the context so that an idle wait does not sleep on.
        context->iteration(true);
        // The wait's grab sends the control under the pointer a crossing that brings its tooltip
        // back over this window: only this window's own stay.
        HideHintWindowsBelow(gobj(), hint_ ? hint_->gobj() : nullptr);
    }
    hide();
    if (platformModal) {
        set_modal(false);
        g_modalWait = nullptr;
    } else {
        set_keep_above(false);
    }
    showingModal_ = false;
    // The end of the program overrides an answer given in the same iteration.
    if (g_terminating) modalResult_ = kResultCancel;
    return modalResult_;
}

}  // namespace xyf
