/*
 * Drives the side bar's frame through mouse, timer, header and full screen events and checks its
 * placement, width and pictures. The frame has no window here: it is given coordinates and a
 * height, and its state is read back after each event. Placement is docked or floating combined
 * with expanded or collapsed, and the width follows from it. Presses carry no position, so a mouse
 * move has to come first to say what is under the pointer.
 */
#include "catalogue/SideBarFrame.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

constexpr SideBarFrame::Skin kSkin{10, 40, 100};  // strip 10 wide, button 40 high, title bar 100
// The button sits in the middle: (500 - 40) / 2 = 230 is its top, and 40 more gives 270.
constexpr int kHeight = 500;                      // button rows 230..270

struct Place {
    bool docked, expanded;
    int width;
    bool timer3;
};

// Gathers the four values that change together, so one comparison covers a whole transition and a
// failure prints all of them.
Place Of(const SideBarFrame& f) { return {f.Docked(), f.Expanded(), f.Width(), f.Timer3Running()}; }
bool operator==(const Place& a, const Place& b) {
    return a.docked == b.docked && a.expanded == b.expanded && a.width == b.width && a.timer3 == b.timer3;
}
std::ostream& operator<<(std::ostream& o, const Place& p) {
    return o << (p.docked ? "docked " : "floating ") << (p.expanded ? "expanded " : "collapsed ") << p.width
             << (p.timer3 ? " timer3" : "");
}

// Presses and releases the splitter button.
void ClickSplitter(SideBarFrame& f) {
    // Five from the right edge is the middle of the 10 wide strip, in either state, and 250 is the
    // middle of the button. The move makes the button hot; without it the press would have nothing
    // to act on.
    f.MouseMove(f.Width() - 5, 250, kHeight);
    f.MouseDown();
    f.MouseUp();
}

TEST(SideBarFrame, EveryPlacementTransition) {
    struct Step {
        const char* event;
        Place after;
    };
    SideBarFrame f(kSkin, 220, false);
    EXPECT_EQ(Of(f), (Place{true, true, 220, false}));
    // The steps form one chain, each starting from the state the last one left, so their order
    // cannot be changed.
    const Step steps[] = {
        {"collapse button", {true, false, 10, false}},
        {"splitter", {true, true, 220, false}},
        {"splitter", {true, false, 10, false}},
        {"splitter", {true, true, 220, false}},
        {"full screen on", {true, false, 10, false}},
        {"full screen off", {true, true, 220, false}},
        {"pin", {false, true, 220, true}},
        {"pin", {true, true, 220, false}},
        {"pin", {false, true, 220, true}},
        {"timer3 inside", {false, true, 220, true}},
        {"timer3 right", {false, false, 10, false}},
        {"strip off button", {false, true, 220, true}},
        {"collapse button", {false, false, 10, true}},
        {"splitter", {false, true, 220, true}},
        {"splitter", {false, false, 10, true}},
        {"full screen on", {false, false, 10, true}},
        {"full screen off", {false, false, 10, true}},  // collapsed on entry: stays collapsed
        {"strip off button", {false, true, 220, true}},
        {"full screen on", {false, false, 10, true}},
        {"full screen off", {false, true, 220, true}},
    };
    for (const Step& s : steps) {
        const std::string e = s.event;
        if (e == "collapse button") {
            EXPECT_FALSE(f.HeaderRelease(0));
        } else if (e == "pin") {
            // Index 1 is the pin. It returns the new setting for the caller, while the collapse
            // button at index 0 returns nothing.
            const std::optional<bool> autoSide = f.HeaderRelease(1);
            EXPECT_EQ(autoSide, std::optional<bool>(!f.Docked())) << "AutoSide true when it floats";
        } else if (e == "splitter") {
            ClickSplitter(f);
        } else if (e == "full screen on") {
            f.EnterFullScreen();
        } else if (e == "full screen off") {
            f.LeaveFullScreen();
        } else if (e == "timer3 inside") {
            EXPECT_FALSE(f.Timer3Tick(f.Width()));
        } else if (e == "timer3 right") {
            // One past the width counts as outside: at 221 a bar 220 wide folds up and timer3
            // stops, while at 220 it stays open. Collapsing by button leaves the timer of a
            // floating bar running.
            EXPECT_TRUE(f.Timer3Tick(f.Width() + 1));
        } else if (e == "strip off button") {
            // Row 10 is on the strip but above the button. There the pointer alone opens a
            // floating bar that is collapsed.
            f.MouseMove(f.Width() - 5, 10, kHeight);
        }
        EXPECT_EQ(Of(f), s.after) << s.event;
        EXPECT_EQ(f.PaintBoxVisible(), !f.Docked());
        EXPECT_EQ(f.HeaderVisible(), f.Expanded());
    }
    // An index of -1 means no header button was hit, so the release does nothing.
    EXPECT_FALSE(f.HeaderRelease(-1));
}

TEST(SideBarFrame, ExpandingRestoresTheExactWidth) {
    SideBarFrame f(kSkin, 237, true);
    // Many rounds would make even a one pixel loss per cycle visible in the final width.
    for (int i = 0; i < 500; ++i) {
        f.MouseMove(f.Width() - 5, 10, kHeight);  // over the strip of a floating bar, off the button
        ClickSplitter(f);
        ClickSplitter(f);
        f.Timer3Tick(1000);
        f.MouseMove(f.Width() - 5, 490, kHeight);
        f.EnterFullScreen();
        f.LeaveFullScreen();
    }
    EXPECT_TRUE(f.Expanded());
    EXPECT_EQ(f.Width(), 237);

    // A drag while expanded is what the next expansion restores; collapsed drags are not.
    ASSERT_TRUE(f.CanResize(150));
    f.Resized(150);
    f.SetExpanded(false);
    // The bar is collapsed now, so this 30 is not remembered and the next expansion returns to
    // 150.
    f.Resized(30);
    f.SetExpanded(true);
    EXPECT_EQ(f.Width(), 150);
}

TEST(SideBarFrame, SplitterAndHeaderGeometry) {
    SideBarFrame f(kSkin, 220, false);
    struct Hit {
        int x, y, button;
        bool border;
    } hits[] = {
        {215, 250, 0, false}, {211, 231, 0, false}, {210, 250, -1, false}, {220, 250, -1, false},
        {215, 230, -1, false}, {215, 270, -1, false}, {215, 229, -1, true}, {215, 271, -1, true},
        {215, 0, -1, true},
    };
    // The strip of a bar 220 wide counts from 211 up to below 220 here. Rows 230 and 270, the
    // edges of the button, are neither button nor border; 229 and 271 are already border.
    for (const Hit& h : hits) {
        EXPECT_EQ(f.SplitButtonAt(h.x, h.y, kHeight), h.button) << h.x << "," << h.y;
        EXPECT_EQ(f.IsRightBorder(h.y, kHeight), h.border) << h.y;
    }
    // Dragging: only wider than the title bar bitmap while expanded; collapsed never a border.
    EXPECT_FALSE(f.CanResize(100));
    EXPECT_TRUE(f.CanResize(101));
    f.SetExpanded(false);
    EXPECT_FALSE(f.IsRightBorder(0, kHeight));
    // The lower limit of 100 holds only while expanded, so even 5 is allowed here.
    EXPECT_TRUE(f.CanResize(5));
    f.SetExpanded(true);

    // The button's picture: normal, hot, pressed; rows 4..6 while collapsed.
    EXPECT_EQ(f.SplitterRow(), 1);
    // The result tells the caller to repaint. Becoming hot also starts timer1, which polls the
    // pointer to notice when it has left.
    EXPECT_TRUE(f.MouseMove(215, 250, kHeight));
    EXPECT_TRUE(f.Timer1Running());
    EXPECT_EQ(f.SplitterRow(), 2);
    EXPECT_FALSE(f.MouseMove(216, 251, kHeight)) << "same index: no repaint";
    EXPECT_TRUE(f.MouseDown());
    EXPECT_EQ(f.SplitterRow(), 3);
    EXPECT_TRUE(f.MouseUp());
    EXPECT_FALSE(f.Expanded());
    // The release collapsed the bar but the button is still hot, so the picture is the hot row 2
    // moved down by three.
    EXPECT_EQ(f.SplitterRow(), 5);
    EXPECT_FALSE(f.MouseUp()) << "no press pending";
    EXPECT_TRUE(f.Timer1Tick(0, 0, kHeight));
    EXPECT_FALSE(f.Timer1Running()) << "the poll stops once the button is no longer hot";
    EXPECT_EQ(f.SplitterRow(), 4);

    // With a width of 220 the collapse button is hit at 199 and 210 but not at 198 or 217, and the
    // pin from 181 to 197. Rows 3 to 20 count, 2 and 21 do not.
    struct HeaderHit {
        int x, y, index;
    } header[] = {{210, 10, 0}, {198, 10, -1}, {199, 10, 0}, {217, 10, -1}, {197, 10, 1}, {181, 10, 1},
                  {180, 10, -1}, {210, 2, -1}, {210, 3, 0}, {210, 20, 0}, {210, 21, -1}};
    for (const HeaderHit& h : header) EXPECT_EQ(SideBarFrame::HeaderIndex(h.x, h.y, 220, 22), h.index) << h.x << "," << h.y;

    const auto collapse = f.HeaderIcon(0, 220, 22, -1);
    EXPECT_EQ(std::tuple(collapse.icon, collapse.x, collapse.y), std::tuple(1, 202, 6));
    // The last argument names the pressed button. As it matches here, the icon is drawn at row 7,
    // not at 6 like the unpressed one above.
    const auto pinDown = f.HeaderIcon(1, 220, 22, 1);
    EXPECT_EQ(std::tuple(pinDown.icon, pinDown.x, pinDown.y), std::tuple(2, 185, 7));
    // Releasing the pin makes the bar float, which changes its icon from 2 to 0.
    f.HeaderRelease(1);
    EXPECT_EQ(f.HeaderIcon(1, 220, 22, -1).icon, 0) << "unpinned";
    const auto search = f.SearchBox(220);
    EXPECT_EQ(std::pair(search.left, search.width), std::pair(49, 149));
}

}  // namespace
}  // namespace xyf
