/*
 * Lays out the settings dialog and carries the options between the settings and its check boxes. A
 * row selected in the tree leads to PageSelected, which fills that page on its first showing and
 * hides the other one. Run shows the dialog modally and, on OK, collects values from the filled
 * pages only. Nothing here writes a setting: the result goes back to the caller. Callbacks and the
 * account manager should be in place before Run, since the start page is filled at once.
 */
#include "shell/options/OptionsDialog.h"

#include "platform/Prompter.h"
#include "resources/Resources.h"
#include "shell/common/DialogPlacement.h"
#include "skin/LinkLabel.h"
#include "skin/Skin.h"

#include <gdkmm/pixbufloader.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/cssprovider.h>

namespace xyf {

namespace {

// The tree ends at 8 + 113 = 121 and the page starts at 128, a gap of 7; the page ends at 128 +
// 433 = 561, 7 short of the client's right edge. Both end at 8 + 305 = 313, which leaves 44 below
// them. Change these numbers together.
constexpr int kClientWidth = 568, kClientHeight = 357;
constexpr int kTreeLeft = 8, kTreeTop = 8, kTreeWidth = 113, kTreeHeight = 305;
constexpr int kPageLeft = 128, kPageTop = 8, kPageWidth = 433, kPageHeight = 305;
// Where the account manager lies on the account page: from its label's top to its page's bottom.
constexpr int kManagerLeft = 16, kManagerTop = 80, kManagerWidth = 401, kManagerHeight = 209;

// Cuts the two tree images from one strip: image 0 starts at x = 0, image 1 one image width
// further right. If the picture is absent, too small or unreadable, the pointers stay null and the
// rows have no image.
std::array<Glib::RefPtr<Gdk::Pixbuf>, 2> TreeImages() {
    std::array<Glib::RefPtr<Gdk::Pixbuf>, 2> images;
    const std::optional<std::string> png = OptionsTreeImagesPng();
    if (!png) return images;
    try {
        auto loader = Gdk::PixbufLoader::create("png");
        loader->write(reinterpret_cast<const guint8*>(png->data()), png->size());
        // Closing the loader finishes the decoding, and throws on a cut-off picture, before the
        // pixbuf is taken.
        loader->close();
        Glib::RefPtr<Gdk::Pixbuf> strip = loader->get_pixbuf();
        if (!strip || strip->get_width() < 2 * kOptionsTreeImageWidth || strip->get_height() < kOptionsTreeImageHeight)
            return images;
        for (int i = 0; i < 2; ++i)
            images[i] = Gdk::Pixbuf::create_subpixbuf(strip, i * kOptionsTreeImageWidth, 0, kOptionsTreeImageWidth,
                                                      kOptionsTreeImageHeight);
    } catch (const Glib::Error&) {
        // Without its images the tree still shows its texts.
    }
    return images;
}

void PlaceBox(Gtk::Fixed& page, Gtk::CheckButton& box, const char* caption, int x, int y) {
    box.set_label(caption);
    page.put(box, x, y);
}

}  // namespace

// Builds all widgets but reads no setting yet. `settings` and `autostart` are kept by reference
// and must outlive the dialog.
OptionsDialog::OptionsDialog(const Settings& settings, const AutostartEntry& autostart)
    : SkinnedWindow(true, kClientWidth, kClientHeight), settings_(settings), autostart_(autostart) {
    set_title(kOptionsCaption);
    images_ = TreeImages();

    // The page tree: two rows, no header, no expanders, selection kept visible without focus.
    store_ = Gtk::ListStore::create(columns_);
    // The page column holds the row number, which PageSelected casts back to OptionsPage, while
    // SelectPage uses the enum value as a row number. The rows must therefore stay in the order of
    // the enum.
    for (int i = 0; i < 2; ++i) {
        Gtk::TreeModel::Row row = *store_->append();
        row[columns_.text] = kOptionsPageTexts[i];
        row[columns_.page] = i;
    }
    pageTree.set_model(store_);
    pageTree.set_headers_visible(false);
    pageTree.set_show_expanders(false);
    pageTree.set_enable_search(false);
    pageTree.set_size_request(kTreeWidth, kTreeHeight);
    auto* column = Gtk::manage(new Gtk::TreeViewColumn);
    auto* icon = Gtk::manage(new Gtk::CellRendererPixbuf);
    auto* text = Gtk::manage(new Gtk::CellRendererText);
    column->pack_start(*icon, false);
    column->pack_start(*text, true);
    column->add_attribute(text->property_text(), columns_.text);
    // Asked for each time a row is drawn, because the image depends on the selection and not on
    // the stored row alone.
    column->set_cell_data_func(*icon, [this, icon](Gtk::CellRenderer*, const Gtk::TreeModel::iterator& it) {
        const auto page = static_cast<OptionsPage>(int((*it)[columns_.page]));
        const bool selected = pageTree.get_selection()->is_selected(it);
        icon->property_pixbuf() = images_[OptionsTreeImage(page, selected)];
    });
    pageTree.append_column(*column);
    auto css = Gtk::CssProvider::create();
    try {
        css->load_from_data("treeview { font-size: 12px; }");
        pageTree.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    } catch (const Glib::Error&) {
        // The skin's font size then.
    }
    // In browse mode a click cannot clear the selection, so once a row is selected a page stays
    // showing.
    pageTree.get_selection()->set_mode(Gtk::SELECTION_BROWSE);
    Client().put(pageTree, kTreeLeft, kTreeTop);

    // General page.
    generalPage_.set_size_request(kPageWidth, kPageHeight);
    generalPage_.add(generalFixed_);
    PlaceBox(generalFixed_, autostartBox, kAutostartCaption, 16, 24);
    PlaceBox(generalFixed_, miniToTrayBox, kMiniToTrayCaption, 16, 64);
    PlaceBox(generalFixed_, closeToTrayBox, kCloseToTrayCaption, 16, 88);
    // Shown not ticked; no setting behind it.
    PlaceBox(generalFixed_, autoMaximiseBox, kAutoMaximiseCaption, 16, 112);
    PlaceBox(generalFixed_, checkUpdateBox, kCheckUpdateCaption, 16, 152);
    // "立即检查" as wide as its text in the dialog's font; it acts on every release over it.
    MakeTextLink(checkNowLink, kCheckNowCaption, TheSkin().settings.colours.face);
    // The far edges are excluded: a link 48 wide accepts x from 0 to 47. With no onCheckNow set, a
    // release does nothing.
    checkNowLink.OnMouseUp = [this](OwnerDrawnBar& c, int, int x, int y) {
        if (x >= 0 && y >= 0 && x < c.get_allocated_width() && y < c.get_allocated_height() && onCheckNow)
            onCheckNow();
    };
    generalFixed_.put(checkNowLink, 208, 152);
    PlaceBox(generalFixed_, askCloseBox, kAskCloseCaption, 16, 192);
    PlaceBox(generalFixed_, reloginBox, kReloginCaption, 16, 216);
    Client().put(generalPage_, kPageLeft, kPageTop);

    // Account page.
    accountPage_.set_size_request(kPageWidth, kPageHeight);
    accountPage_.add(accountFixed_);
    PlaceBox(accountFixed_, saveFormBox, kSaveFormCaption, 16, 24);
    PlaceBox(accountFixed_, fillFormBox, kFillFormCaption, 16, 48);
    accountManagerSlot.set_size_request(kManagerWidth, kManagerHeight);
    accountFixed_.put(accountManagerSlot, kManagerLeft, kManagerTop);
    Client().put(accountPage_, kPageLeft, kPageTop);

    // The order matters: show_all first makes the pages' children visible, then the flag keeps a
    // later show_all on the window from revealing both pages, which lie at the same place. After
    // that, PageSelected decides which frame is visible.
    Client().show_all();
    generalPage_.set_no_show_all(true);
    accountPage_.set_no_show_all(true);
    generalPage_.hide();
    accountPage_.hide();

    // Connected last, so that no selection change during construction can fill a page before the
    // opener has set onAccountPageFilled, which runs only on the first filling.
    pageTree.get_selection()->signal_changed().connect([this] { PageSelected(); });
    AddDialogButtons(1);
}

// The box does not take ownership, so the caller keeps `page` alive while the dialog uses it. Only
// `page` itself is shown; the visibility of its children is left as the caller set it.
void OptionsDialog::SetAccountManager(Gtk::Widget& page) {
    page.set_size_request(kManagerWidth, kManagerHeight);
    accountManagerSlot.pack_start(page, Gtk::PACK_EXPAND_WIDGET);
    page.show();
}

// Reaches PageSelected through the selection's signal, and so only when the selection really
// changes.
void OptionsDialog::SelectPage(OptionsPage page) {
    pageTree.get_selection()->select(store_->children()[static_cast<int>(page)]);
}

// Without a selected row everything stays as it was. Going back to a page does not fill it again,
// so ticks the user has changed survive a visit to the other page.
void OptionsDialog::PageSelected() {
    Gtk::TreeModel::iterator it = pageTree.get_selection()->get_selected();
    if (!it) return;
    // A page shows exactly when it is the selected row's; the first time it is filled.
    shown_ = static_cast<OptionsPage>(int((*it)[columns_.page]));
    for (OptionsPage page : {OptionsPage::kGeneral, OptionsPage::kAccounts}) {
        Gtk::Frame& frame = page == OptionsPage::kGeneral ? generalPage_ : accountPage_;
        const bool visible = page == shown_;
        if (visible && !Filled(page)) Fill(page);
        frame.set_visible(visible);
        if (visible) frame.show_all();
    }
    pageTree.queue_draw();  // the selected row's image
}

// The page is marked before its boxes are set, so a selection change from within
// onAccountPageFilled cannot fill it a second time.
void OptionsDialog::Fill(OptionsPage page) {
    filled_[static_cast<int>(page)] = true;
    if (page == OptionsPage::kGeneral) {
        const GeneralOptions g = ReadGeneralOptions(settings_, autostart_);
        askCloseBox.set_active(g.askClose);
        reloginBox.set_active(g.relogin);
        checkUpdateBox.set_active(g.checkUpdate);
        closeToTrayBox.set_active(g.closeToTray);
        miniToTrayBox.set_active(g.miniToTray);
        autostartBox.set_active(g.autostart);
        return;
    }
    const AccountOptions a = ReadAccountOptions(settings_);
    saveFormBox.set_active(a.saveForm);
    fillFormBox.set_active(a.fillForm);
    if (onAccountPageFilled) onAccountPageFilled();
}

// A page that was never shown comes back as an empty optional, so the opener can tell "not looked
// at" from "all boxes off". If the user only sees the general page and presses OK, `accounts` is
// empty and ApplyOptions leaves those settings alone. The filled marks are not reset, so running
// the same object again shows the boxes as they were left.
std::optional<FilledOptions> OptionsDialog::Run(Gtk::Window* owner, OptionsPage startPage) {
    CentreDialogOn(*this, owner);
    SelectPage(startPage);
    // If SelectPage has already led here through the signal, this second call finds the page
    // filled and does not read the settings again.
    PageSelected();  // the start page may already be the selected row
    if (ShowModal() != kResultOk) return std::nullopt;
    FilledOptions chosen;
    if (Filled(OptionsPage::kGeneral)) {
        GeneralOptions g;
        g.autostart = autostartBox.get_active();
        g.miniToTray = miniToTrayBox.get_active();
        g.closeToTray = closeToTrayBox.get_active();
        g.checkUpdate = checkUpdateBox.get_active();
        g.askClose = askCloseBox.get_active();
        g.relogin = reloginBox.get_active();
        chosen.general = g;
    }
    if (Filled(OptionsPage::kAccounts)) {
        AccountOptions a;
        a.saveForm = saveFormBox.get_active();
        a.fillForm = fillFormBox.get_active();
        chosen.accounts = a;
    }
    return chosen;
}

}  // namespace xyf
