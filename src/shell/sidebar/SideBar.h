#pragma once
#include "catalogue/GameMenu.h"
#include "catalogue/LaunchPlan.h"
#include "catalogue/SideBarFrame.h"
#include "catalogue/TreeHotTracker.h"
#include "catalogue/TreeViewport.h"
#include "shell/sidebar/GameCommands.h"
#include "shell/sidebar/TreeKeys.h"
#include "shell/controller/ShellController.h"
#include "shell/menus/ShellMenus.h"
#include "skin/OwnerDrawnBar.h"

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <utility>

namespace xyf {

inline constexpr int kSideBarWidth = 220;
inline constexpr int kSideBarHeaderHeight = 22;
inline constexpr const char* kSearchPlaceholder = "请输入游戏名称关键字";

// The game list at the left of the main window: the header with its collapse and pin buttons,
// the title bar with the search, the game tree painted row by row, the hot button and the
// splitter strip. The tree, the frame and the menu are the catalogue's logic; this draws them
// and feeds them the pointer.
class SideBar : public Gtk::Box {
public:
    SideBar(ShellController& controller, Gtk::Window& owner, ShellMenus& menus);
    ~SideBar() override;

    bool Expanded() const { return frame_.Expanded(); }
    bool Docked() const { return frame_.Docked(); }
    void SetExpanded(bool expanded);

    // Repaints the tree after a change of the tree from outside.
    void TreeChanged();
    // Runs the search for a text, as Enter in the search box does.
    void Search(const std::string& text);

    // Lines for the window report, in screen coordinates.
    std::string Report() const;
    // The search box's allocated width and height.
    std::pair<int, int> SearchBoxSize() const {
        return {searchBox_.get_allocated_width(), searchBox_.get_allocated_height()};
    }
    // Something the report shows changed.
    std::function<void()> onChanged;
    // The pin changed the placement: the window docks or floats the side bar.
    std::function<void(bool docked)> onPlacement;
    // An address to open in an in-process tab.
    std::function<void(const std::string&)> openTab;

private:
    void BuildHeader();
    void BuildTitleBar();
    void BuildTree();
    void ApplyWidth();
    void Changed();

    bool DrawTree(const Cairo::RefPtr<Cairo::Context>& cr);
    bool DrawStrip(const Cairo::RefPtr<Cairo::Context>& cr);
    bool TreePress(GdkEventButton* e);
    bool TreeMotion(GdkEventMotion* e);
    bool HotPoll();
    void ScrollTo(double value);
    void KeepRowVisible(RowId row);

    bool StripMotion(GdkEventMotion* e);
    bool StripPress(GdkEventButton* e);
    bool StripRelease(GdkEventButton* e);
    bool StripPoll();
    bool AutoHidePoll();
    void SyncTimers();

    void SearchBoxFocus(bool in);
    void SearchCommand();

    // byKeyboard: under the row, and the row stays selected afterwards.
    void OpenMenu(RowId row, bool byKeyboard = false);
    void DrawFocusMark(const Cairo::RefPtr<Cairo::Context>& cr, int width);
    void Message(const std::string& text);

    ShellController& controller_;
    Gtk::Window& owner_;
    ShellMenus& menus_;
    GameTree& tree_;
    GameCommands commands_;
    SideBarFrame frame_;
    TreeViewport viewport_;
    TreeHotTracker hot_;
    TreeKeys keys_;
    int iconSize_ = 16;

    Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
    OwnerDrawnBar header_;
    OwnerDrawnBar titleBar_;
    Gtk::Entry searchBox_;
    Gtk::Box treeRow_{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::DrawingArea treeArea_;
    Gtk::Scrollbar scrollbar_;
    Gtk::DrawingArea strip_;
    bool placeholder_ = true;
    int stripX_ = -1, stripY_ = -1;
    // Dragging the right edge: the root x and the width where it started, or -1.
    int dragX_ = -1, dragWidth_ = 0;
    int searchBoxLeast_ = 0;  // the search box's own minimum width

    sigc::connection hotPoll_, stripPoll_, autoHide_, rangeUpdate_;
};

}  // namespace xyf
