// The options dialog's pages under a private X server: each filled once, on first show, edits
// kept across switching, and only filled pages handed back on OK.
#include "shell/options/OptionsDialog.h"

#include "platform/Prompter.h"
#include "TestUtil.h"
#include "VirtualDisplay.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <filesystem>
#include <memory>

namespace xyf {
namespace {

using test::TempDir;
using test::VirtualDisplay;
using test::WriteFile;

class OptionsDialogTest : public ::testing::Test {
protected:
    // The display name must be in the environment before Gtk::Main is built, because the toolkit
    // opens its display there. One server and one kit then serve every test of the suite. If the
    // server did not come up, the ASSERT returns early and kit_ stays null, which the delete in
    // the teardown accepts.
    static void SetUpTestSuite() {
        display_ = new VirtualDisplay;
        ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", display_->Name().c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
        kit_ = new Gtk::Main;
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the toolkit goes while the display it is connected to still
        // exists.
        delete kit_;
        delete display_;
    }

    // The entry starts switched on, so the general page has a ticked box to show and the last
    // checks can tell whether a dialog changed it.
    OptionsDialogTest() {
        std::filesystem::create_directories(dir / "autostart");
        autostart.TurnOn();
    }

    // Shows the dialog on `start` and answers it with `result` once it is up.
    std::optional<FilledOptions> RunAndAnswer(OptionsDialog& dialog, OptionsPage start, int result,
                                              const std::function<void()>& whileShown = {}) {
        // The timer must be set before Run, which does not return until the dialog has a result;
        // the callback fires 50 ms later from the dialog's own loop. The dialog is captured by
        // reference and belongs to the caller, who is still waiting here.
        Glib::signal_timeout().connect_once(
            [&dialog, result, whileShown] {
                // Edits come before the result, so that they are part of what Run hands back.
                if (whileShown) whileShown();
                dialog.SetModalResult(result);
            },
            50);
        return dialog.Run(nullptr, start);
    }

    static VirtualDisplay* display_;
    static Gtk::Main* kit_;
    // Writes the file and returns its path in one step, so that it exists before the settings
    // member is built from it.
    static std::string WriteIni(const TempDir& dir) {
        WriteFile(dir / "x.ini", "[General]\nMiniToTray=1\nCheckUpdate=0\nFillForm=0\n");
        return dir / "x.ini";
    }

    // The order of these three matters: settings and autostart are both initialised from dir,
    // which must be built first and is destroyed last.
    TempDir dir;
    Settings settings{WriteIni(dir)};
    AutostartEntry autostart{"/opt/星游坊/xingyoufang", dir.Path()};
};

VirtualDisplay* OptionsDialogTest::display_ = nullptr;
Gtk::Main* OptionsDialogTest::kit_ = nullptr;

TEST_F(OptionsDialogTest, EachPageIsFilledOnceAndKeepsItsEdits) {
    OptionsDialog dialog(settings, autostart);
    int accountFills = 0;
    dialog.onAccountPageFilled = [&] { ++accountFills; };
    // Building the dialog fills no page; only showing one does.
    EXPECT_FALSE(dialog.Filled(OptionsPage::kGeneral));
    EXPECT_FALSE(dialog.Filled(OptionsPage::kAccounts));

    dialog.SelectPage(OptionsPage::kGeneral);
    EXPECT_EQ(dialog.ShownPage(), OptionsPage::kGeneral);
    EXPECT_TRUE(dialog.Filled(OptionsPage::kGeneral));
    EXPECT_FALSE(dialog.Filled(OptionsPage::kAccounts));
    // The boxes draw on three sources: the entry switched on by the fixture, the keys in x.ini
    // (MiniToTray=1, CheckUpdate=0), and defaults for what the file leaves out, such as askClose,
    // which is on.
    EXPECT_TRUE(dialog.autostartBox.get_active());
    EXPECT_TRUE(dialog.miniToTrayBox.get_active());
    EXPECT_FALSE(dialog.closeToTrayBox.get_active());
    EXPECT_FALSE(dialog.autoMaximiseBox.get_active());
    EXPECT_FALSE(dialog.checkUpdateBox.get_active());
    EXPECT_TRUE(dialog.askCloseBox.get_active());
    dialog.miniToTrayBox.set_active(false);

    dialog.SelectPage(OptionsPage::kAccounts);
    EXPECT_EQ(accountFills, 1);
    EXPECT_TRUE(dialog.saveFormBox.get_active());
    EXPECT_FALSE(dialog.fillFormBox.get_active());
    dialog.fillFormBox.set_active(true);
    // Back and forth: no page is filled again, the edits stay.
    WriteFile(dir / "x.ini", "[General]\naskClose=0\n");
    // A second fill would show here: the rewritten file says askClose=0, which would untick
    // askCloseBox, and the two boxes edited above would fall back to their stored values.
    for (int i = 0; i < 3; ++i) {
        dialog.SelectPage(OptionsPage::kGeneral);
        dialog.SelectPage(OptionsPage::kAccounts);
    }
    EXPECT_EQ(accountFills, 1);
    EXPECT_FALSE(dialog.miniToTrayBox.get_active());
    EXPECT_TRUE(dialog.askCloseBox.get_active());
    EXPECT_TRUE(dialog.fillFormBox.get_active());
}

TEST_F(OptionsDialogTest, OkHandsBackOnlyTheFilledPagesAndCancelNothing) {
    {
        OptionsDialog dialog(settings, autostart);
        const std::optional<FilledOptions> chosen = RunAndAnswer(dialog, OptionsPage::kAccounts, kResultOk, [&] {
            EXPECT_EQ(dialog.ShownPage(), OptionsPage::kAccounts);
            dialog.saveFormBox.set_active(false);
        });
        ASSERT_TRUE(chosen);
        // The general page was never shown, so it has no value at all rather than one full of
        // defaults.
        EXPECT_FALSE(chosen->general);
        ASSERT_TRUE(chosen->accounts);
        EXPECT_FALSE(chosen->accounts->saveForm);
        // Not edited here: FillForm=0 from the file comes back along with the edited box.
        EXPECT_FALSE(chosen->accounts->fillForm);
    }
    {
        OptionsDialog dialog(settings, autostart);
        const std::optional<FilledOptions> chosen = RunAndAnswer(dialog, OptionsPage::kGeneral, kResultOk, [&] {
            // The general page is edited and then hidden, so OK must collect it although another
            // page is showing.
            dialog.autostartBox.set_active(false);
            dialog.SelectPage(OptionsPage::kAccounts);
        });
        ASSERT_TRUE(chosen);
        ASSERT_TRUE(chosen->general);
        EXPECT_FALSE(chosen->general->autostart);
        EXPECT_TRUE(chosen->general->miniToTray);
        EXPECT_TRUE(chosen->accounts);
    }
    {
        OptionsDialog dialog(settings, autostart);
        // The general page was filled, yet Cancel gives no value at all, not an empty
        // FilledOptions.
        EXPECT_FALSE(RunAndAnswer(dialog, OptionsPage::kGeneral, kResultCancel));
    }
    // The dialog itself writes nothing.
    EXPECT_TRUE(autostart.IsOn());
    // A fresh Settings reads the file again instead of this process's flags. The first block
    // unticked saveForm and pressed OK, but the file still lacks the key, so the default, on,
    // shows.
    EXPECT_TRUE(Settings(dir / "x.ini").SaveForm());
}

TEST(OptionsTreeImageTest, TheAccountRowShowsTheFirstImageWhileSelected) {
    EXPECT_EQ(OptionsTreeImage(OptionsPage::kGeneral, false), 0);
    EXPECT_EQ(OptionsTreeImage(OptionsPage::kGeneral, true), 0);
    EXPECT_EQ(OptionsTreeImage(OptionsPage::kAccounts, false), 1);
    EXPECT_EQ(OptionsTreeImage(OptionsPage::kAccounts, true), 0);
}

}  // namespace
}  // namespace xyf
