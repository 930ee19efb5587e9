#pragma once
#include "settings/Autostart.h"
#include "settings/Settings.h"
#include "shell/options/OptionsPages.h"
#include "skin/OwnerDrawnBar.h"
#include "skin/SkinnedWindow.h"

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/fixed.h>
#include <gtkmm/frame.h>
#include <gtkmm/liststore.h>
#include <gtkmm/treeview.h>

#include <array>
#include <functional>
#include <optional>

namespace xyf {

// "游戏大厅设置": a tree at the left selects the general page or the account page. A page is
// filled from the settings when it is first shown; Run hands back, on OK, what the filled pages
// hold, and the opener applies it. Cancel, the close button and Esc hand back nothing.
class OptionsDialog : public SkinnedWindow {
public:
    OptionsDialog(const Settings& settings, const AutostartEntry& autostart);
    std::optional<FilledOptions> Run(Gtk::Window* owner, OptionsPage startPage);

    // The account manager goes into this box (on the account page, below the two check boxes,
    // where its label, its "添加帐号" link and its page lie): SetAccountManager puts it there.
    void SetAccountManager(Gtk::Widget& page);
    // Runs when the account page is filled, after its check boxes: the account manager loads.
    std::function<void()> onAccountPageFilled;

    OptionsPage ShownPage() const { return shown_; }
    bool Filled(OptionsPage page) const { return filled_[static_cast<int>(page)]; }
    // Selects a tree row, as a click on it does.
    void SelectPage(OptionsPage page);

    Gtk::TreeView pageTree;
    // General page.
    Gtk::CheckButton autostartBox, miniToTrayBox, closeToTrayBox, autoMaximiseBox, checkUpdateBox, askCloseBox, reloginBox;
    // "立即检查": the manual update check, the dialog staying open.
    OwnerDrawnBar checkNowLink;
    std::function<void()> onCheckNow;
    // Account page.
    Gtk::CheckButton saveFormBox, fillFormBox;
    Gtk::Box accountManagerSlot;

private:
    struct Columns : Gtk::TreeModelColumnRecord {
        Gtk::TreeModelColumn<Glib::ustring> text;
        Gtk::TreeModelColumn<int> page;
        Columns() { add(text), add(page); }
    };

    void PageSelected();
    void Fill(OptionsPage page);

    const Settings& settings_;
    const AutostartEntry& autostart_;
    Columns columns_;
    Glib::RefPtr<Gtk::ListStore> store_;
    std::array<Glib::RefPtr<Gdk::Pixbuf>, 2> images_;
    Gtk::Frame generalPage_, accountPage_;
    Gtk::Fixed generalFixed_, accountFixed_;
    std::array<bool, 2> filled_{false, false};
    OptionsPage shown_ = OptionsPage::kGeneral;
};

}  // namespace xyf
