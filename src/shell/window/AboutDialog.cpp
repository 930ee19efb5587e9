/*
 * Builds the about dialog on a client area of fixed size: the constructor places the labels,
 * measures text in the skin's font to size and place the link, and fetches the icon, which
 * PaintClient draws because it is no widget. Run centres the dialog and shows it modally. A press
 * on the link goes out through onOpenLink.
 */
#include "shell/window/AboutDialog.h"

#include "shell/window/AboutInfo.h"
#include "shell/common/DialogPlacement.h"
#include "shell/common/ProgramIcon.h"
#include "skin/LinkLabel.h"

#include <glibmm/markup.h>
#include <pangomm/layout.h>

namespace xyf {

namespace {

constexpr int kClientWidth = 322, kClientHeight = 176;
constexpr int kTextLeft = 32, kWelcomeTop = 16, kVersionTop = 32, kVersionTextLeft = 120, kCopyrightTop = 112;
constexpr int kIconSize = 48;

}  // namespace

AboutDialog::AboutDialog(const std::string& homeSite) : SkinnedWindow(true, kClientWidth, kClientHeight) {
    set_title(kAboutCaption);
    welcomeLabel.set_text(std::string(kAboutWelcome) + kProductName);
    versionLabel.set_text(kAboutVersionLabel);
    // Escaped because the text becomes part of Pango markup, where a bare ampersand would make the
    // parse fail.
    versionText.set_markup("<b>" + Glib::Markup::escape_text(ProgramVersionText()) + "</b>");
    copyrightLabel.set_text(kAboutCopyright);
    Client().put(welcomeLabel, kTextLeft, kWelcomeTop);
    Client().put(versionLabel, kTextLeft, kVersionTop);
    Client().put(versionText, kVersionTextLeft, kVersionTop);
    Client().put(copyrightLabel, kTextLeft, kCopyrightTop);

    // Sizes in the dialog's font: the link as wide as its address and as high as a line of text,
    // just above the copyright line; the icon centred in the room right of the version.
    auto measure = [this](const std::string& text, bool bold) {
        auto layout = create_pango_layout(text);
        layout->set_font_description(TheSkin().Font(bold));
        int w = 0, h = 0;
        layout->get_pixel_size(w, h);
        return std::make_pair(w, h);
    };
    const int lineHeight = measure(welcomeLabel.get_text(), false).second;
    link.set_size_request(MakeTextLink(link, homeSite, TheSkin().settings.colours.face).width, lineHeight);
    link.OnMouseDown = [this](OwnerDrawnBar& c, int, int, int) {
        if (onOpenLink) onOpenLink(c.Hint());
    };
    Client().put(link, kTextLeft, kCopyrightTop - lineHeight - 5);
    const int versionRight = kVersionTextLeft + measure(ProgramVersionText(), true).first;
    iconLeft_ = versionRight + (kClientWidth - versionRight) / 2;
    // 16 + 16 = 32, the same top as the version line.
    iconTop_ = kWelcomeTop + 16;
    icon_ = ProgramIconSurface(kIconSize);

    Client().show_all();
    SetShowSeparator(true);
    AddDialogButtons(0);
    FocusDialogButtons();
}

void AboutDialog::Run(Gtk::Window* owner) {
    CentreDialogOn(*this, owner);
    ShowModal();
}

void AboutDialog::PaintClient(const Cairo::RefPtr<Cairo::Context>& cr) {
    if (!icon_) return;
    // Saved and restored so that the icon does not stay set as the source for later drawing on
    // this context.
    cr->save();
    cr->set_source(icon_, iconLeft_, iconTop_);
    cr->paint();
    cr->restore();
}

}  // namespace xyf
