/*
 * Runs FullScreenState against a window that only stores what it is told. Toggle, called directly
 * or through HandleKey, enters on one call and leaves on the next. Entering notes whether the side
 * bar and status bar were shown, then hides the bars and maximizes; leaving shows again those that
 * were noted. The public fields of FakeWindow are both the starting state and the result to check.
 */
#include "shell/bars/FullScreenState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xyf {
namespace {

class FakeWindow : public FullScreenWindow {
public:
    bool maximized = false;
    // No override reports this one back, so its earlier state cannot be noted as with the other
    // two bars; leaving turns it on.
    bool toolBar = true;
    bool sideBar = true;
    bool statusBar = true;
    bool flag = false;
    int nudges = 0;

    bool IsMaximized() const override { return maximized; }
    void Maximize() override { maximized = true; }
    void SetToolBarVisible(bool v) override { toolBar = v; }
    bool IsSideBarExpanded() const override { return sideBar; }
    void SetSideBarExpanded(bool e) override { sideBar = e; }
    bool IsStatusBarVisible() const override { return statusBar; }
    void SetStatusBarVisible(bool v) override { statusBar = v; }
    void SetFullScreenFlag(bool on) override { flag = on; }
    void NudgeLayout() override { ++nudges; }
};

TEST(FullScreenStateTest, EnteringHidesTheBarsAndLeavingBringsBackWhatWasThere) {
    FakeWindow w;
    FullScreenState fs;
    fs.Toggle(w);
    EXPECT_TRUE(fs.On());
    EXPECT_TRUE(w.flag);
    EXPECT_TRUE(w.maximized);
    EXPECT_FALSE(w.toolBar);
    EXPECT_FALSE(w.sideBar);
    EXPECT_FALSE(w.statusBar);
    EXPECT_EQ(w.nudges, 1);

    fs.Toggle(w);
    EXPECT_FALSE(fs.On());
    EXPECT_FALSE(w.flag);
    EXPECT_TRUE(w.toolBar);
    EXPECT_TRUE(w.sideBar);
    EXPECT_TRUE(w.statusBar);
    EXPECT_TRUE(w.maximized);  // leaving does not restore the normal state
    EXPECT_EQ(w.nudges, 2);
}

TEST(FullScreenStateTest, BarsThatWereOffStayOff) {
    FakeWindow w;
    w.sideBar = false;
    w.statusBar = false;
    FullScreenState fs;
    fs.Toggle(w);
    // The side bar expanded while in full screen is not collapsed by leaving it.
    w.sideBar = true;
    fs.Toggle(w);
    EXPECT_TRUE(w.sideBar);
    EXPECT_FALSE(w.statusBar);

    // Having been open during the first full-screen spell does not count: the second entry notes
    // the side bar as off.
    w.sideBar = false;
    fs.Toggle(w);
    fs.Toggle(w);
    EXPECT_FALSE(w.sideBar);
}

TEST(FullScreenStateTest, F11AndEscToggleOtherKeysDoNot) {
    FakeWindow w;
    FullScreenState fs;
    // The result tells whether the key was taken.
    EXPECT_FALSE(fs.HandleKey(ShellKey::kOther, w));
    EXPECT_FALSE(fs.On());
    EXPECT_TRUE(fs.HandleKey(ShellKey::kEscape, w));  // Esc in the normal mode enters
    EXPECT_TRUE(fs.On());
    EXPECT_TRUE(fs.HandleKey(ShellKey::kEscape, w));
    EXPECT_FALSE(fs.On());
    EXPECT_TRUE(w.statusBar);
    EXPECT_TRUE(fs.HandleKey(ShellKey::kF11, w));
    EXPECT_TRUE(fs.On());
}

}  // namespace
}  // namespace xyf
