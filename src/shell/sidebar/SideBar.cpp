/*
 * Builds and runs the side bar: a header with two buttons, a search box, the scrolling game tree
 * and a narrow strip at the right edge that folds or resizes it all. GTK events are translated
 * into calls on small state objects (the frame, the viewport, the hot row, the keys), and their
 * answers decide what is repainted, resized or polled. After a frame change, ApplyWidth brings the
 * widgets in line and SyncTimers the timers. After a tree change, TreeChanged renews the scroll
 * range before anything relies on row positions. Games are launched and menu commands run through
 * commands_, and changes are reported outward through Changed.
 */
#include "shell/sidebar/SideBar.h"

#include "shell/sidebar/SideBarPainting.h"

#include "catalogue/GameMenu.h"
#include "catalogue/GameSearch.h"
#include "catalogue/LaunchPlan.h"
#include "platform/Error.h"
#include "skin/Skin.h"
#include "skin/SkinPrompter.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/adjustment.h>

#include <algorithm>

namespace xyf {

namespace {

constexpr int kTreeIndent = 19;
constexpr int kHotButtonIcon = 3;
constexpr ColourValue kPlaceholderColour = 13027532;

}  // namespace

// The callbacks given to commands_ and keys_ look up their targets when they run, so openTab may
// be assigned after construction. The keys share the mouse's paths: the same launch, and the same
// menu with byKeyboard set.
SideBar::SideBar(ShellController& controller, Gtk::Window& owner, ShellMenus& menus)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL),
      controller_(controller),
      owner_(owner),
      menus_(menus),
      tree_(controller.Tree()),
      commands_(controller, owner, [this](const std::string& address) {
          if (openTab) openTab(address);
      }),
      frame_(FrameSkin(), kSideBarWidth, controller.TheSettings().AutoSide()),
      keys_(tree_, {[this](RowId row) { KeepRowVisible(row); }, [this](RowId row) { commands_.Launch(row); },
                    [this](RowId row) { OpenMenu(row, true); }, [this] { TreeChanged(); },
                    [this] { searchBox_.grab_focus(); }}),
      scrollbar_(Gtk::Adjustment::create(0, 0, 1, 1, 1, 1), Gtk::ORIENTATION_VERTICAL) {
    set_name("sidebar");
    BuildHeader();
    BuildTitleBar();
    BuildTree();
    // At least one pixel wide, so the strip can still be allocated when the skin has no splitter
    // bitmap.
    strip_.set_size_request(std::max(1, TheSkin()[kBtnSplit].Width()), -1);
    // A drawing area gets no pointer events unless it asks for them. BUTTON1_MOTION keeps the
    // moves coming while the border is dragged.
    strip_.add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON1_MOTION_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK |
                      Gdk::LEAVE_NOTIFY_MASK);
    strip_.signal_draw().connect(sigc::mem_fun(*this, &SideBar::DrawStrip));
    strip_.signal_motion_notify_event().connect(sigc::mem_fun(*this, &SideBar::StripMotion));
    strip_.signal_button_press_event().connect(sigc::mem_fun(*this, &SideBar::StripPress));
    strip_.signal_button_release_event().connect(sigc::mem_fun(*this, &SideBar::StripRelease));
    content_.pack_start(header_, Gtk::PACK_SHRINK);
    content_.pack_start(titleBar_, Gtk::PACK_SHRINK);
    content_.pack_start(treeRow_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(content_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(strip_, Gtk::PACK_SHRINK);
    show_all();
    // The tree view belongs to the controller and holds this callback with a bare this, so the
    // destructor has to take it back.
    controller_.TreeView().onChanged = [this] { TreeChanged(); };
    // After show_all, which shows the content as well: a bar that starts collapsed is hidden again
    // here.
    ApplyWidth();
    SyncTimers();
}

SideBar::~SideBar() {
    // This callback and the pending idle call capture this, and neither is dropped by itself when
    // the side bar goes, so all are cut before the members are destroyed.
    controller_.TreeView().onChanged = nullptr;
    hotPoll_.disconnect();
    stripPoll_.disconnect();
    autoHide_.disconnect();
    rangeUpdate_.disconnect();
}

void SideBar::Changed() {
    if (onChanged) onChanged();
}

// ---- header and frame -------------------------------------------------------------------------

void SideBar::BuildHeader() {
    header_.set_size_request(-1, kSideBarHeaderHeight);
    // The bar keeps the index found here as its over and down index; drawing and OnMouseUp work
    // from those and not from coordinates.
    header_.OnGetIndex = [](OwnerDrawnBar& bar, int& index, int x, int y) {
        index = SideBarFrame::HeaderIndex(x, y, bar.get_allocated_width(), bar.get_allocated_height());
    };
    header_.OnDrawControl = [this](OwnerDrawnBar& bar, const Cairo::RefPtr<Cairo::Context>& cr) {
        const Skin& s = TheSkin();
        const int W = bar.get_allocated_width(), H = bar.get_allocated_height();
        const SkinBitmap& bg = s[kBgToolbar];
        // Boxes are left, top, right, bottom. The lowest H rows of the bitmap are used: with a
        // bitmap 60 high and a header of 25, the slice starts at 35. A bitmap shorter than the
        // header is stretched whole.
        DrawSlice(cr, bg, {0, std::max(0, bg.Height() - H), bg.Width(), bg.Height()}, {0, 0, W, H}, false);
        DrawSkinText(cr, s.Font(), s.settings.font.colour, "游戏列表", {3, 0, W, H}, 0);
        for (int i = 0; i < 2; ++i) {
            const SideBarFrame::Box b = SideBarFrame::HeaderButtonBox(i, W, H);
            if (bar.OverIndex() == i) {
                SetSourceColour(cr, s.settings.colours.shadow);
                cr->set_line_width(1);
                // The half pixel puts a line of width 1 on pixel centres; on whole coordinates
                // cairo would smear it over two pixels.
                RoundedBox(cr, b.left + 0.5, b.top + 0.5, b.right - 0.5, b.bottom - 0.5, 3);
                cr->stroke();
            }
            const SideBarFrame::IconPlace icon = frame_.HeaderIcon(i, W, H, bar.DownIndex());
            DrawHeaderIcon(cr, icon.icon, icon.x, icon.y, s.settings.colours.shadow);
        }
    };
    header_.OnMouseUp = [this](OwnerDrawnBar& bar, int, int, int) {
        // Kept before SetDownIndex clears it, since the frame needs to know which button was
        // pressed. A negative index means the press hit no button.
        const int down = bar.DownIndex();
        if (down < 0) return;
        const bool wasExpanded = frame_.Expanded();
        // A value comes back when the release switches the auto-side mode. The placement callback
        // runs before the setting is written, so the layout follows even if the write fails and a
        // message appears.
        const std::optional<bool> autoSide = frame_.HeaderRelease(down);
        bar.SetDownIndex(-1);
        if (autoSide) {
            if (onPlacement) onPlacement(frame_.Docked());
            try {
                controller_.TheSettings().SetAutoSide(*autoSide);
            } catch (const Error& e) {
                Message(e.what());
            }
        }
        // The width is applied when the button folded or unfolded the bar. The timers are synced
        // in either case, because a change of mode can start or stop them too.
        if (wasExpanded != frame_.Expanded()) ApplyWidth();
        SyncTimers();
        bar.Repaint();
        Changed();
    };
}

void SideBar::SetExpanded(bool expanded) {
    // Without a change there is no relayout and no report through Changed.
    if (expanded == frame_.Expanded()) return;
    frame_.SetExpanded(expanded);
    ApplyWidth();
    SyncTimers();
}

// Brings the widgets in line with frame_, which holds the true state; it has to follow each change
// of the frame's width or folding. The strip stays visible when the content is hidden, so the bar
// can be opened again.
void SideBar::ApplyWidth() {
    const int strip = TheSkin()[kBtnSplit].Width();
    // A collapsing bar gives up the keyboard to the window itself: left to GTK, the focus could
    // land in a tab host's page, which would then take the window's own keys (F11, Esc).
    if (Gtk::Widget* focus = owner_.get_focus(); !frame_.HeaderVisible() && focus && focus->is_ancestor(content_))
        owner_.unset_focus();
    content_.set_visible(frame_.HeaderVisible());
    // The frame's width includes the strip. With a frame of 200 and a strip of 8 the content gets
    // 192; the clamp matters when the frame is no wider than the strip.
    content_.set_size_request(std::max(0, frame_.Width() - strip), -1);
    set_size_request(frame_.Width(), -1);
    strip_.queue_draw();
    Changed();
}

bool SideBar::DrawStrip(const Cairo::RefPtr<Cairo::Context>& cr) {
    const SkinBitmap& b = TheSkin()[kBtnSplit];
    const int W = strip_.get_allocated_width(), H = strip_.get_allocated_height();
    // The bitmap stacks seven rows of equal height. Row 0 is stretched over the whole strip as
    // background, and the row the frame picks is drawn on top as the button. At a height of 350 a
    // row is 50 high, and row 2 covers 100 to 150.
    const int rowH = b.Height() / 7;
    if (rowH <= 0) return true;
    DrawSlice(cr, b, {0, 0, b.Width(), rowH}, {0, 0, W, H}, false);
    const int row = frame_.SplitterRow();
    const int top = frame_.ButtonTop(H);
    DrawSlice(cr, b, {0, row * rowH, b.Width(), (row + 1) * rowH}, {0, top, W, top + rowH}, false);
    return true;
}

bool SideBar::StripMotion(GdkEventMotion* e) {
    // A dragX_ of 0 or more means a border drag is under way, and -1 means none. While dragging,
    // the moves are kept from the frame's hover logic below.
    if (dragX_ >= 0) {
        // Screen coordinates are used because the strip moves along with the width it sets, so a
        // position inside it would shift under the pointer. Pressed at 500 with a width of 200, a
        // pointer at 530 gives 230.
        const int width = dragWidth_ + static_cast<int>(e->x_root) - dragX_;
        const int limit = owner_.get_allocated_width() / 2;  // the game area keeps most of the window
        // Nor narrower than the search box allows: the layout would not follow the frame there.
        // The title bar is the search box's left, the box and the room SearchBox leaves on its right.
        const SideBarFrame::SearchBoxPlace place = frame_.SearchBox(0);
        // Asked for a bar of width 0, SearchBox gives the negative of the room kept beside the
        // box. With a strip of 8, a least box of 40 and a width of -30, the least side bar is 8 +
        // 40 + 30 = 78.
        const int least = TheSkin()[kBtnSplit].Width() + searchBoxLeast_ - place.width;
        // In a small window half the width can fall below the default, so the default width stays
        // allowed. A refused width leaves the bar as it is, and the drag goes on.
        if (width != frame_.Width() && width <= std::max(limit, kSideBarWidth) && width >= least &&
            frame_.CanResize(width)) {
            frame_.Resized(width);
            ApplyWidth();
        }
        return true;
    }
    stripX_ = static_cast<int>(e->x);
    stripY_ = static_cast<int>(e->y);
    if (Glib::RefPtr<Gdk::Window> window = strip_.get_window()) {
        // Off the button the cursor shows that the border can be dragged; an empty cursor pointer
        // restores the inherited one over the button.
        const bool border = frame_.IsRightBorder(stripY_, strip_.get_allocated_height());
        window->set_cursor(border ? Gdk::Cursor::create(strip_.get_display(), "ew-resize")
                                  : Glib::RefPtr<Gdk::Cursor>());
    }
    const bool wasExpanded = frame_.Expanded();
    // The frame counts x from the side bar's left edge, the event from the strip's. With a frame
    // of 200 and a strip of 8 the offset is 192, so x 3 in the strip becomes 195.
    const int offset = frame_.Width() - strip_.get_allocated_width();
    if (frame_.MouseMove(stripX_ + offset, stripY_, strip_.get_allocated_height())) strip_.queue_draw();
    // The move may have changed the folding as well as the button's look, so the old state was
    // kept to compare with.
    if (wasExpanded != frame_.Expanded()) ApplyWidth();
    SyncTimers();
    return true;
}

bool SideBar::StripPress(GdkEventButton* e) {
    // GTK sends a double-click event on top of the two plain presses, so letting it through would
    // count one press twice.
    if (e->button != 1 || e->type != GDK_BUTTON_PRESS) return true;
    // Off the button the strip is the right border, which widens the side bar by dragging.
    if (frame_.IsRightBorder(static_cast<int>(e->y), strip_.get_allocated_height())) {
        // The start position and start width are kept together: each later move is measured from
        // them, so rounding and refused widths do not add up.
        dragX_ = static_cast<int>(e->x_root);
        dragWidth_ = frame_.Width();
        return true;
    }
    if (frame_.MouseDown()) strip_.queue_draw();
    return true;
}

bool SideBar::StripRelease(GdkEventButton* e) {
    if (e->button != 1) return true;
    // A release that ends a drag stops here. Passed on to the frame, it could count as a click on
    // the button.
    if (dragX_ >= 0) {
        dragX_ = -1;
        return true;
    }
    const bool wasExpanded = frame_.Expanded();
    if (frame_.MouseUp()) strip_.queue_draw();
    if (wasExpanded != frame_.Expanded()) ApplyWidth();
    SyncTimers();
    return true;
}

// Asks for the pointer's place every 250 ms while the frame's first timer runs, since motion
// events stop once the pointer has left the strip. The x offset is the one StripMotion uses.
bool SideBar::StripPoll() {
    int x = -1, y = -1;
    strip_.get_pointer(x, y);
    const int offset = frame_.Width() - strip_.get_allocated_width();
    if (frame_.Timer1Tick(x + offset, y, strip_.get_allocated_height())) strip_.queue_draw();
    if (!frame_.Timer1Running()) {
        // Disconnecting makes connected() false, which SyncTimers tests before it starts the poll
        // again; returning false ends this source.
        stripPoll_.disconnect();
        return false;
    }
    return true;
}

bool SideBar::AutoHidePoll() {
    int x = -1, y = -1;
    get_pointer(x, y);
    // Above or below the side bar counts as outside too.
    if (y < 0 || y >= get_allocated_height()) x = frame_.Width() + 1;
    // A true tick changed the frame, so the widgets follow at once and this poll ends.
    if (frame_.Timer3Tick(x)) {
        ApplyWidth();
        SyncTimers();
        return false;
    }
    if (!frame_.Timer3Running()) {
        autoHide_.disconnect();
        return false;
    }
    return true;
}

// Makes the GLib timers match the frame's two running flags, so it belongs after each call that
// may change them. Repeated calls are harmless: the connected() test keeps a second timer from
// starting beside the first. The strip is polled every 250 ms, the auto-hide check runs once a
// second.
void SideBar::SyncTimers() {
    if (frame_.Timer1Running() && !stripPoll_.connected())
        stripPoll_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &SideBar::StripPoll), 250);
    if (!frame_.Timer1Running()) stripPoll_.disconnect();
    if (frame_.Timer3Running() && !autoHide_.connected())
        autoHide_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &SideBar::AutoHidePoll), 1000);
    if (!frame_.Timer3Running()) autoHide_.disconnect();
}

// ---- title bar and search ---------------------------------------------------------------------

void SideBar::BuildTitleBar() {
    const Skin& s = TheSkin();
    // Never 0, so a skin without this bitmap still gives the bar a valid height.
    const int H = std::max(1, s[kBgTitlebar2].Height());
    titleBar_.set_size_request(-1, H);
    searchBox_.set_has_frame(false);
    searchBox_.set_width_chars(1);  // its width follows the side bar's
    int natural = 0;
    // Measured after the frame is off and the width is set to one character, since both change the
    // minimum. StripMotion uses the result as the limit for narrowing the bar.
    searchBox_.get_preferred_width(searchBoxLeast_, natural);
    searchBox_.set_text(std::string("'") + kSearchPlaceholder + "'");
    searchBox_.override_color(Rgba(kPlaceholderColour));
    // The position is provisional; OnResize below moves the box once the bar has its size.
    titleBar_.put(searchBox_, 0, 0);
    titleBar_.OnResize = [this](OwnerDrawnBar& bar) {
        // Runs on each new size, so the box follows the side bar's width. Vertically it is centred
        // by its natural height and set one pixel lower: in a bar of 28 a box of 20 lands at (28 -
        // 20) / 2 + 1 = 5.
        const SideBarFrame::SearchBoxPlace p = frame_.SearchBox(bar.get_allocated_width());
        int minH = 0, natH = 0;
        searchBox_.get_preferred_height(minH, natH);
        searchBox_.set_size_request(std::max(1, p.width), -1);
        bar.move(searchBox_, p.left, (bar.get_allocated_height() - natH) / 2 + 1);
    };
    titleBar_.OnGetIndex = [this](OwnerDrawnBar& bar, int& index, int x, int y) {
        const SkinBitmap& b = TheSkin()[kBtnSearch];
        const SideBarFrame::SearchBoxPlace p = frame_.SearchBox(bar.get_allocated_width());
        const int right = p.left + p.width, top = (bar.get_allocated_height() - b.Height()) / 2;
        // Index 0 is the search button and -1 is nothing. The button begins where the box ends and
        // is a third of its bitmap wide, because the bitmap holds three states side by side.
        index = x > right && x <= right + b.Width() / 3 && y >= top && y <= top + b.Height() ? 0 : -1;
    };
    titleBar_.OnDrawControl = [this](OwnerDrawnBar& bar, const Cairo::RefPtr<Cairo::Context>& cr) {
        const Skin& s = TheSkin();
        const SkinBitmap& bg = s[kBgTitlebar2];
        const int W = bar.get_allocated_width(), H = bar.get_allocated_height();
        // Splits the bitmap into two caps and one middle column that is stretched between them, so
        // the ends keep their shape. A width of 21 gives C = 10: the left cap is 0 to 10, the
        // middle 10 to 11, the right cap 11 to 21.
        const int C = (bg.Width() - 1) / 2;
        DrawSlice(cr, bg, {0, 0, C, bg.Height()}, {0, 0, C, H}, false);
        DrawSlice(cr, bg, {C, 0, C + 1, bg.Height()}, {C, 0, W - C, H}, false);
        DrawSlice(cr, bg, {C + 1, 0, 2 * C + 1, bg.Height()}, {W - C, 0, W, H}, false);
        const SkinBitmap& b = s[kBtnSearch];
        const SideBarFrame::SearchBoxPlace p = frame_.SearchBox(W);
        const int third = b.Width() / 3, x = p.left + p.width, y = (H - b.Height()) / 2;
        // Column 2 is pressed, 1 is hovered, 0 is normal. A button that is held while the pointer
        // has left it falls back to normal, which matches OnMouseUp, where such a release does not
        // count as a click.
        const int column = bar.OverIndex() == 0 ? (bar.DownIndex() == 0 ? 2 : 1) : 0;
        DrawSlice(cr, b, {column * third, 0, (column + 1) * third, b.Height()}, {x, y, x + third, y + b.Height()},
                  true);
    };
    titleBar_.OnMouseUp = [this](OwnerDrawnBar& bar, int, int, int) {
        // Has to be read before the down index is cleared. Both press and release must lie on the
        // button.
        const bool clicked = bar.DownIndex() == 0 && bar.OverIndex() == 0;
        bar.SetDownIndex(-1);
        bar.Repaint();
        if (clicked) SearchCommand();
    };
    // Returning false here and on focus-out lets the entry's own focus handling run, without which
    // the text cursor would not follow the keyboard.
    searchBox_.signal_focus_in_event().connect([this](GdkEventFocus*) {
        SearchBoxFocus(true);
        return false;
    });
    searchBox_.signal_focus_out_event().connect([this](GdkEventFocus*) {
        SearchBoxFocus(false);
        return false;
    });
    searchBox_.signal_activate().connect([this] { SearchCommand(); });
    // Esc empties the box (the placeholder comes back when it loses the keyboard); Tab goes to
    // the tree, and back.
    searchBox_.signal_key_press_event().connect(
        [this](GdkEventKey* e) {
            // The false at the end of this connect puts the handler ahead of the entry's own.
            // Returning true then keeps Tab from GTK's focus chain, which could leave the side
            // bar, and keeps Esc from the handlers after this one.
            if (e->keyval == GDK_KEY_Escape) {
                searchBox_.set_text("");
                return true;
            }
            if (e->keyval != GDK_KEY_Tab && e->keyval != GDK_KEY_ISO_Left_Tab && e->keyval != GDK_KEY_KP_Tab) return false;
            treeArea_.grab_focus();
            return true;
        },
        false);
    searchBox_.signal_changed().connect([this] { Changed(); });
}

void SideBar::SearchBoxFocus(bool in) {
    // placeholder_ tells the hint from typed text, so entering the box clears the hint but leaves
    // an earlier search in place. Leaving brings the hint back when the box is empty.
    if (in && placeholder_) {
        placeholder_ = false;
        searchBox_.override_color(Rgba(TheSkin().settings.font.colour));
        searchBox_.set_text("");
    } else if (!in && searchBox_.get_text().empty()) {
        placeholder_ = true;
        searchBox_.override_color(Rgba(kPlaceholderColour));
        searchBox_.set_text(kSearchPlaceholder);
    }
    Changed();
}

void SideBar::SearchCommand() {
    // The placeholder is a text like any other: it matches nothing in a catalogue.
    const std::string text = searchBox_.get_text();
    treeArea_.grab_focus();
    Search(text);
}

void SideBar::Search(const std::string& text) {
    const std::size_t found = GameSearch::Search(tree_, text);
    const std::vector<RowId> selected = tree_.Selection();
    // The first selected row is brought into view. TreeChanged still follows, because with no
    // selection, or a selected row that is not visible, KeepRowVisible returns without updating
    // the range.
    if (!selected.empty()) KeepRowVisible(selected.front());
    TreeChanged();
    // Comes last, so the tree already shows the outcome while the message is open.
    if (found == 0) Message("没有找到相匹配的游戏！");
}

// ---- the tree ---------------------------------------------------------------------------------

void SideBar::BuildTree() {
    const SkinBitmap& item = TheSkin()[kBgItem];
    // The row height is a divisor in the key handler's page size and a factor in every row
    // position, so it must not be 0 even when the skin has no item bitmap.
    viewport_.rowHeight = std::max(1, item.Height());
    treeArea_.set_can_focus(true);
    treeArea_.add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::SCROLL_MASK |
                         Gdk::SMOOTH_SCROLL_MASK | Gdk::KEY_PRESS_MASK | Gdk::FOCUS_CHANGE_MASK);
    // Connected ahead of the default handler, so keys_ sees arrows and Tab before GTK can use them
    // to move the focus. It is also told how many whole rows fit: a height of 410 with rows of 20
    // makes a page of 20.
    treeArea_.signal_key_press_event().connect(
        [this](GdkEventKey* e) { return keys_.Press(*e, viewport_.height / viewport_.rowHeight); }, false);
    // The focus mark comes and goes with the keyboard.
    const auto focusChanged = [this](GdkEventFocus*) {
        // Returns false so that GTK's own focus handling still runs after the repaint.
        treeArea_.queue_draw();
        Changed();
        return false;
    };
    treeArea_.signal_focus_in_event().connect(focusChanged);
    treeArea_.signal_focus_out_event().connect(focusChanged);
    treeArea_.signal_draw().connect(sigc::mem_fun(*this, &SideBar::DrawTree));
    treeArea_.signal_button_press_event().connect(sigc::mem_fun(*this, &SideBar::TreePress));
    treeArea_.signal_motion_notify_event().connect(sigc::mem_fun(*this, &SideBar::TreeMotion));
    treeArea_.signal_scroll_event().connect([this](GdkEventScroll* e) {
        // The step is counted in rows: a wheel notch moves three, which is 60 pixels with rows of
        // 20. Smooth scrolling scales its delta the same way. ScrollTo keeps the result within the
        // range.
        double step = 0;
        if (e->direction == GDK_SCROLL_UP) step = -3;
        if (e->direction == GDK_SCROLL_DOWN) step = 3;
        if (e->direction == GDK_SCROLL_SMOOTH) step = e->delta_y * 3;
        ScrollTo(scrollbar_.get_adjustment()->get_value() + step * viewport_.rowHeight);
        return true;
    });
    // The scroll range follows the height once the allocation is over: changing the scroll bar
    // inside it would start another.
    treeArea_.signal_size_allocate().connect([this](Gtk::Allocation& a) {
        // A change of width alone does not touch the scroll range. The new height is stored at
        // once, and several allocations before the next idle moment share one update.
        if (viewport_.height == a.get_height()) return;
        viewport_.height = a.get_height();
        if (!rangeUpdate_.connected())
            rangeUpdate_ = Glib::signal_idle().connect([this] {
                TreeChanged();
                return false;
            });
    });
    // The viewport's offset follows the adjustment here, whether the user drags the scroll bar or
    // ScrollTo sets the value.
    scrollbar_.get_adjustment()->signal_value_changed().connect([this] {
        viewport_.scrollY = static_cast<int>(scrollbar_.get_adjustment()->get_value());
        treeArea_.queue_draw();
        Changed();
    });
    treeRow_.pack_start(treeArea_, Gtk::PACK_EXPAND_WIDGET);
    treeRow_.pack_start(scrollbar_, Gtk::PACK_SHRINK);
}

// Renews the scroll range after rows were added, removed, opened or closed, or the height changed.
// It must run before code that turns rows into positions or scrolls to them.
void SideBar::TreeChanged() {
    auto adj = scrollbar_.get_adjustment();
    const double content = static_cast<double>(tree_.VisibleCount()) * viewport_.rowHeight;
    const double page = std::max(1, viewport_.height);
    // The old position is kept as far as the new range allows. Thirty rows of 20 make 600; with a
    // page of 400 the largest value is 200, so an old 250 becomes 200. When all rows fit, the
    // upper bound equals the page and the value is 0.
    adj->configure(std::clamp(adj->get_value(), 0.0, std::max(0.0, content - page)), 0, std::max(content, page),
                   viewport_.rowHeight, page, page);
    // Set on a real change alone, since showing or hiding the bar causes a new layout.
    if (scrollbar_.get_visible() != (content > page)) scrollbar_.set_visible(content > page);
    // Read back directly, because the adjustment signals a new value when it differs from the old
    // one and would otherwise stay silent.
    viewport_.scrollY = static_cast<int>(adj->get_value());
    treeArea_.queue_draw();
    Changed();
}

void SideBar::ScrollTo(double value) {
    auto adj = scrollbar_.get_adjustment();
    // The upper bound includes the last page, so the largest start is upper minus page size. It
    // relies on the range TreeChanged configured last.
    adj->set_value(std::clamp(value, 0.0, std::max(0.0, adj->get_upper() - adj->get_page_size())));
}

void SideBar::KeepRowVisible(RowId row) {
    const std::size_t index = tree_.VisibleIndexOf(row);
    // A row that is gone or inside a closed folder has no visible index, and there is nothing to
    // scroll to.
    if (index >= tree_.VisibleCount()) return;
    TreeChanged();  // the range first: the search may have opened folders
    const int top = static_cast<int>(index) * viewport_.rowHeight;
    // Scrolls no further than needed. With rows of 20, a view of 400 and no scrolling, row 25
    // spans 500 to 520 and the view moves to 120. The second test reads scrollY afresh, since
    // ScrollTo has updated it through the adjustment's signal by then.
    if (top < viewport_.scrollY) ScrollTo(top);
    if (top + viewport_.rowHeight > viewport_.scrollY + viewport_.height)
        ScrollTo(top + viewport_.rowHeight - viewport_.height);
}

bool SideBar::DrawTree(const Cairo::RefPtr<Cairo::Context>& cr) {
    const Skin& s = TheSkin();
    const SkinBitmap& item = s[kBgItem];
    const int W = treeArea_.get_allocated_width(), H = treeArea_.get_allocated_height();
    // The skin gives no separate background colour for the tree: the corner pixel of the item
    // bitmap serves, or white without a bitmap.
    const Rgb background = item.Empty() ? Rgb{255, 255, 255} : item.PixelAt(0, 0);
    cr->set_source_rgb(background.r / 255.0, background.g / 255.0, background.b / 255.0);
    cr->rectangle(0, 0, W, H);
    cr->fill();
    const RowId hot = hot_.Hot(tree_);
    // Limits the loop to the rows in view; last is one past the final row.
    const TreeViewport::Slice slice = viewport_.PaintSlice(tree_);
    const int rowH = viewport_.rowHeight, third = item.Width() / 3;
    for (std::size_t i = slice.first; i < slice.last; ++i) {
        const VisibleRow row = tree_.VisibleAt(i);
        const int top = viewport_.RowTop(i);
        // A selected row and the hot row look the same. The bitmap's outer thirds keep their width
        // and the middle third is stretched across the row.
        if (row.selected || row.id == hot) {
            DrawSlice(cr, item, {0, 0, third, item.Height()}, {0, top, third, top + rowH}, false);
            DrawSlice(cr, item, {third, 0, 2 * third, item.Height()}, {third, top, W - third, top + rowH}, false);
            DrawSlice(cr, item, {2 * third, 0, 3 * third, item.Height()}, {W - third, top, W, top + rowH}, false);
        }
        // Each level moves the row right by kTreeIndent. At depth 2 with icons of 16 the text
        // starts at 3 + 38 + 16 + 3 = 60, and the icon at 60 - 16 - 1 = 43.
        const int textLeft = 3 + row.depth * kTreeIndent + iconSize_ + 3;
        DrawIcon(cr, row.icon, textLeft - iconSize_ - 1, top + (rowH - iconSize_) / 2);
        DrawSkinText(cr, s.Font(), s.settings.font.colour, std::string(row.caption), {textLeft, top, W, top + rowH}, 0);
    }
    // Drawn after the rows so that it lies on top of the hot row's highlight and text.
    if (const auto place = hot_.HotButton(tree_, viewport_, W, rowH))
        DrawIcon(cr, kHotButtonIcon, place->left + (place->size - iconSize_) / 2,
                 place->top + (place->size - iconSize_) / 2);
    if (treeArea_.has_focus()) DrawFocusMark(cr, W);
    return true;
}

void SideBar::DrawFocusMark(const Cairo::RefPtr<Cairo::Context>& cr, int width) {
    // Around the row the keys act on; around the whole tree while there is none.
    const std::size_t index = tree_.VisibleIndexOf(keys_.Keyboard().Cursor(tree_));
    const int top = index < tree_.VisibleCount() ? viewport_.RowTop(index) : 0;
    const int height = index < tree_.VisibleCount() ? viewport_.rowHeight : treeArea_.get_allocated_height();
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function. The box is drawn one pixel inside the row.
    xyf::DrawFocusMark(cr, {1, top + 1, width - 1, top + height - 1}, TheSkin().settings.font.colour);
}

bool SideBar::TreeMotion(GdkEventMotion* e) {
    if (hot_.Move(tree_, viewport_, static_cast<int>(e->y))) {
        treeArea_.queue_draw();
        Changed();
    }
    // The tree area asks for no leave events, so a poll has to notice that the pointer has gone.
    // The connected() test keeps one timer for the many moves.
    if (hot_.Polling() && !hotPoll_.connected())
        hotPoll_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &SideBar::HotPoll), 250);
    return false;
}

bool SideBar::HotPoll() {
    int x = -1, y = -1;
    treeArea_.get_pointer(x, y);
    // Outside the tree no row is hot.
    if (x < 0 || x >= treeArea_.get_allocated_width() || y < 0 || y >= treeArea_.get_allocated_height()) y = -1;
    if (hot_.Move(tree_, viewport_, y)) {
        treeArea_.queue_draw();
        Changed();
    }
    // The hot-row state decides when polling is over; the next move over the tree can start it
    // again.
    if (!hot_.Polling()) {
        hotPoll_.disconnect();
        return false;
    }
    return true;
}

bool SideBar::TreePress(GdkEventButton* e) {
    // Triple clicks are left out; releases do not arrive through this signal.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_2BUTTON_PRESS) return false;
    // From here on the keys act on the tree. The search box, if it had the focus, gets its
    // focus-out and with it the placeholder when empty.
    treeArea_.grab_focus();
    const int W = treeArea_.get_allocated_width();
    if (e->type == GDK_BUTTON_PRESS && e->button == 1) {
        // Tested before the row itself, because the button lies on top of it. A hit adds the game
        // and returns, so neither the keyboard cursor nor the selection changes.
        if (const auto place = hot_.HotButton(tree_, viewport_, W, viewport_.rowHeight)) {
            const int x = static_cast<int>(e->x), y = static_cast<int>(e->y);
            if (x >= place->left && x < place->left + place->size && y >= place->top &&
                y < place->top + place->size) {
                // Finds the button's row from a point 11 pixels below the button's top edge, not
                // from the pointer.
                const RowId row = viewport_.RowAt(tree_, place->top + 11);
                if (pugi::xml_node node = tree_.Node(row)) controller_.Lists().AddMyGame(GameLocation(node), true);
                TreeChanged();
                return true;
            }
        }
    }
    const RowId row = viewport_.RowAt(tree_, static_cast<int>(e->y));
    // The mouse and the keys share one cursor, so the arrows go on from the row clicked last.
    keys_.Keyboard().SetCursor(row);
    // The second press of a double-click already arrived as a press of its own: only a game
    // takes the double-click.
    if (e->type == GDK_2BUTTON_PRESS && !tree_.IsGame(row)) return true;
    // Any button other than 1 and 3 is treated as the middle one.
    const GameTree::Button button = e->button == 1   ? GameTree::Button::kLeft
                                    : e->button == 3 ? GameTree::Button::kRight
                                                     : GameTree::Button::kMiddle;
    const GameTree::PressAction action = tree_.Press(row, button, e->type == GDK_2BUTTON_PRESS);
    // Must come before the menu opens: the press may have changed which rows are visible, and
    // OpenMenu places the menu by row position.
    TreeChanged();
    if (action == GameTree::PressAction::kOpenMenu) {
        // Ends the poll, so that no tick moves the hot row while the menu is up.
        hot_.StopPolling();
        hotPoll_.disconnect();
        OpenMenu(row);
    } else if (action == GameTree::PressAction::kLaunch) {
        commands_.Launch(row);
    }
    return true;
}

// ---- the game menu ----------------------------------------------------------------------------

void SideBar::OpenMenu(RowId row, bool byKeyboard) {
    std::optional<GameMenu> menu = GameMenu::Open(tree_, row, SavedAccounts::Of(controller_.Profile().Document()));
    // No menu is opened for a row that GameMenu::Open turns down.
    if (!menu) return;
    const std::size_t index = tree_.VisibleIndexOf(row);
    // The row's box in the tree area's own coordinates. It goes with the widget pointer, which is
    // set when the keyboard opened the menu and null for the mouse.
    const Gdk::Rectangle under(0, viewport_.RowTop(index), treeArea_.get_allocated_width(), viewport_.rowHeight);
    // The command callback uses the menu it is handed and not the local one, which ends with this
    // function. The tree is refreshed afterwards, since a command such as delete removes rows.
    menus_.ShowGameMenu(*menu, [this](const GameMenu& m, const GameMenu::Item& item) {
                            commands_.Run(m, item);
                            TreeChanged();
                        },
                        [this, row, byKeyboard] {
                            // The row may have been deleted by the command, so it is checked
                            // before it is selected again.
                            tree_.ClearSelection();
                            // The keyboard goes on from the row it opened the menu on.
                            if (byKeyboard && tree_.Valid(row)) tree_.Select(row);
                            TreeChanged();
                        },
                        byKeyboard ? &treeArea_ : nullptr, under);
}

void SideBar::Message(const std::string& text) { SkinPrompter().ShowMessageBox(text, "提示", MessageButtons::Ok); }

// ---- report -----------------------------------------------------------------------------------

std::string SideBar::Report() const {
    // The lambda below takes widgets by non-const reference, while this method is const; the cast
    // serves the position lookups and changes no state.
    auto& self = const_cast<SideBar&>(*this);
    // Without a mapped window there is no screen origin to measure from, so the report is empty.
    if (!get_mapped() || !get_window()) return {};
    Gtk::Widget* top = self.get_toplevel();
    int ox = 0, oy = 0, tx = 0, ty = 0;
    top->get_window()->get_origin(ox, oy);
    // Gives a box as screen x, y, width and height: the point is translated to the top-level
    // widget, then the window's origin is added. With an origin of 100 50 and a translated point
    // of 8 30 the text begins "108 80". The variables tx and ty are overwritten by each call.
    auto rect = [&](Gtk::Widget& w, int x, int y, int width, int height) {
        w.translate_coordinates(*top, x, y, tx, ty);
        return std::to_string(ox + tx) + " " + std::to_string(oy + ty) + " " + std::to_string(width) + " " +
               std::to_string(height);
    };
    std::string text = "sidebar " + std::string(frame_.Docked() ? "docked " : "floating ") +
                       (frame_.Expanded() ? "expanded " : "collapsed ") +
                       rect(self, 0, 0, get_allocated_width(), get_allocated_height()) + "\n";
    Gtk::DrawingArea& strip = self.strip_;
    text += "sidestrip " + rect(strip, 0, frame_.ButtonTop(strip.get_allocated_height()), strip.get_allocated_width(),
                                TheSkin()[kBtnSplit].Height() / 7) + "\n";
    // Collapsed, the bar shows its strip alone, and the hidden widgets have no useful positions.
    if (!frame_.Expanded()) return text;
    const int W = treeArea_.get_allocated_width();
    text += "sideheader " + rect(self.header_, 0, 0, header_.get_allocated_width(), header_.get_allocated_height()) +
            "\n";
    for (int i = 0; i < 2; ++i) {
        const SideBarFrame::Box b = SideBarFrame::HeaderButtonBox(i, header_.get_allocated_width(),
                                                                  header_.get_allocated_height());
        // Boxes hold right and bottom edges, while rect wants a size, hence the subtractions.
        text += "sidebutton " + std::to_string(i) + " " +
                rect(self.header_, b.left, b.top, b.right - b.left, b.bottom - b.top) + "\n";
    }
    text += "sidesearch " + rect(self.searchBox_, 0, 0, searchBox_.get_allocated_width(),
                                 searchBox_.get_allocated_height()) + "\n";
    // The text is whatever the box holds, so an unused box reports the placeholder.
    text += "sidesearchtext " + searchBox_.get_text() + "\n";
    text += std::string("sidefocus ") +
            (treeArea_.has_focus() ? "tree" : searchBox_.has_focus() ? "search" : "none") + "\n";
    const SkinBitmap& b = TheSkin()[kBtnSearch];
    const SideBarFrame::SearchBoxPlace p = frame_.SearchBox(titleBar_.get_allocated_width());
    // Uses the same geometry as the title bar's hit test and drawing; the three have to change
    // together.
    text += "sidesearchbutton " + rect(self.titleBar_, p.left + p.width, (titleBar_.get_allocated_height() - b.Height()) / 2,
                                       b.Width() / 3, b.Height()) + "\n";
    const RowId hot = hot_.Hot(tree_);
    const TreeViewport::Slice slice = viewport_.PaintSlice(tree_);
    for (std::size_t i = slice.first; i < slice.last; ++i) {
        const VisibleRow row = tree_.VisibleAt(i);
        // The fields are index, box, depth, icon, selected, hot and caption. The caption stands
        // last because it may contain spaces.
        text += "siderow " + std::to_string(i) + " " + rect(self.treeArea_, 0, viewport_.RowTop(i), W, viewport_.rowHeight) +
                " " + std::to_string(row.depth) + " " + std::to_string(row.icon) + " " +
                std::to_string(row.selected ? 1 : 0) + " " + std::to_string(row.id == hot ? 1 : 0) + " " +
                std::string(row.caption) + "\n";
    }
    if (const auto place = hot_.HotButton(tree_, viewport_, W, viewport_.rowHeight))
        text += "sidehotbutton " + rect(self.treeArea_, place->left, place->top, place->size, place->size) + "\n";
    return text;
}

}  // namespace xyf
