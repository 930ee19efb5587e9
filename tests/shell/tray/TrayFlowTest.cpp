/*
 * Checks how the tray icon, the minimise button and the show/hide command turn into window calls.
 * The window tests use a fake that logs each call and tracks whether it is shown, so a wrong call
 * and an extra one both fail. The press test needs no window: it feeds timed button presses to one
 * TrayPresses object and compares the action each of them returns.
 */
#include "shell/tray/TrayFlow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xyf {
namespace {

// The main window as the tray sees it: what was done to it, in order.
class FakeTrayWindow : public TrayWindow {
public:
    FakeTrayWindow(bool trayShown, bool shown, bool active = true)
        : trayShown_(trayShown), shown_(shown), active_(active) {}
    std::vector<std::string> log;

    bool TrayIconShown() const override { return trayShown_; }
    bool Shown() const override { return shown_; }
    // A window that is not shown is never active, whatever the constructor was given. The stored
    // flag does not change, so the window can count as active again once it is shown.
    bool Active() const override { return shown_ && active_; }
    void HideWithoutTaskbarButton() override {
        log.push_back("hide");
        shown_ = false;
    }
    // Minimised counts as not shown, so the show/hide command brings the window back just as it
    // does after hiding.
    void Minimize() override {
        log.push_back("minimise");
        shown_ = false;
    }
    void ShowWithTaskbarButton() override {
        log.push_back("show");
        shown_ = true;
    }

private:
    bool trayShown_, shown_, active_;
};

using Log = std::vector<std::string>;

TEST(TrayFlow, TheWindowHidesOnlyWhereTheTrayIconShows) {
    FakeTrayWindow withTray(true, true);
    EXPECT_EQ(GoToTray(withTray), TrayAway::kHidden);
    EXPECT_EQ(withTray.log, (Log{"hide"}));
    // No notification area: hidden, nothing could bring the window back.
    FakeTrayWindow withoutTray(false, true);
    EXPECT_EQ(GoToTray(withoutTray), TrayAway::kMinimized);
    EXPECT_EQ(withoutTray.log, (Log{"minimise"}));
}

TEST(TrayFlow, MinimiseButtonAndShowHideGoThroughTheSameRoutine) {
    struct Case {
        bool trayShown, shown, miniToTray;
        Log minimiseButton, showHide;
    };
    // The minimise button hides only if both the setting and the tray icon allow it, and it
    // ignores whether the window is shown. Show/hide ignores the setting: it looks at the window
    // first and, if that is shown, at the tray icon.
    const Case cases[] = {
        {true, true, true, {"hide"}, {"hide"}},
        {true, true, false, {"minimise"}, {"hide"}},
        {false, true, true, {"minimise"}, {"minimise"}},
        {false, true, false, {"minimise"}, {"minimise"}},
        // Hidden or minimised: "显示/隐藏" brings the window back.
        {true, false, true, {"hide"}, {"show"}},
        {false, false, false, {"minimise"}, {"show"}},
    };
    for (const Case& c : cases) {
        // Two windows per case, because the first action changes the shown state that the second
        // one depends on.
        FakeTrayWindow button(c.trayShown, c.shown), menu(c.trayShown, c.shown);
        MinimiseButton(c.miniToTray, button);
        ToggleShown(menu);
        EXPECT_EQ(button.log, c.minimiseButton) << c.trayShown << c.shown << c.miniToTray;
        EXPECT_EQ(menu.log, c.showHide) << c.trayShown << c.shown << c.miniToTray;
    }
    // Twice "显示/隐藏": back where it was.
    FakeTrayWindow twice(true, true);
    ToggleShown(twice);
    ToggleShown(twice);
    EXPECT_EQ(twice.log, (Log{"hide", "show"}));
    EXPECT_TRUE(twice.Shown());
}

TEST(TrayFlow, ASingleClickHidesTheActiveWindowAndBringsAnyOtherToTheFront) {
    struct Case {
        bool shown, active;
        Log click;
    };
    const Case cases[] = {
        {true, true, {"hide"}},
        {true, false, {"show"}},  // behind another window: raised
        {false, false, {"show"}},
    };
    for (const Case& c : cases) {
        // The tray icon is present in all cases, so sending the window away logs "hide" and not
        // "minimise".
        FakeTrayWindow window(true, c.shown, c.active);
        TrayClick(window);
        EXPECT_EQ(window.log, c.click) << c.shown << c.active;
    }
}

TEST(TrayFlow, PressesOnTheTrayIcon) {
    struct Press {
        unsigned button;
        bool doubleClick;
        std::uint32_t time;
        TrayPress action;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
    };
    constexpr std::uint32_t kDoubleClickMs = 400;
    // With a limit of 400 ms, presses 500 ms apart are two clicks, while one 80 ms after a click
    // gives nothing and leaves the decision to the double press. The time difference is taken in
    // unsigned 32 bits: from 0xFFFFFF00 to 0x10 is 0x110, or 272 ms, still within the limit. A
    // double press of the right button does not open the menu again.
    const Case cases[] = {
        {"single clicks apart", {{1, false, 1000, TrayPress::kClick}, {1, false, 1500, TrayPress::kClick}}},
        {"a double-click: one click, then the double press decides",
         {{1, false, 1000, TrayPress::kClick}, {1, false, 1080, TrayPress::kNone}, {1, true, 1080, TrayPress::kRestore},
          {1, false, 1200, TrayPress::kNone}, {1, false, 2000, TrayPress::kClick}}},
        {"time stamps that wrap", {{1, false, 0xFFFFFF00u, TrayPress::kClick}, {1, false, 0x10, TrayPress::kNone}}},
        {"right press: the menu", {{3, false, 1000, TrayPress::kMenu}, {3, true, 1050, TrayPress::kNone}}},
        {"middle button: nothing", {{2, false, 1000, TrayPress::kNone}, {2, true, 1050, TrayPress::kNone}}},
    };
    for (const Case& c : cases) {
        // New for each case, since it carries the time of earlier presses from one call to the
        // next.
        TrayPresses presses;
        for (std::size_t i = 0; i < c.presses.size(); ++i) {
            const Press& p = c.presses[i];
            EXPECT_EQ(presses.Press(p.button, p.doubleClick, p.time, kDoubleClickMs), p.action) << c.name << " #" << i;
        }
    }
}

}  // namespace
}  // namespace xyf
