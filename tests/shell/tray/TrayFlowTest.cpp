#include "shell/tray/TrayFlow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xyf {
namespace {

// The main window as the tray sees it: what was done to it, in order.
class FakeTrayWindow : public TrayWindow {
public:
    FakeTrayWindow(bool trayShown, bool shown) : trayShown_(trayShown), shown_(shown) {}
    std::vector<std::string> log;

    bool TrayIconShown() const override { return trayShown_; }
    bool Shown() const override { return shown_; }
    void HideWithoutTaskbarButton() override {
        log.push_back("hide");
        shown_ = false;
    }
    void Minimize() override {
        log.push_back("minimise");
        shown_ = false;
    }
    void ShowWithTaskbarButton() override {
        log.push_back("show");
        shown_ = true;
    }

private:
    bool trayShown_, shown_;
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

TEST(TrayFlow, PressesOnTheTrayIcon) {
    struct Case {
        unsigned button;
        bool doubleClick;
        TrayPress action;
    };
    const Case cases[] = {
        {1, true, TrayPress::kRestore}, {1, false, TrayPress::kNone},  {3, false, TrayPress::kMenu},
        {3, true, TrayPress::kNone},    {2, false, TrayPress::kNone},  {2, true, TrayPress::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayPressAction(c.button, c.doubleClick), c.action) << c.button << c.doubleClick;
}

}  // namespace
}  // namespace xyf
