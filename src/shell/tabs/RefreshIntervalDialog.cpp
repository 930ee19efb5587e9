/*
 * Builds a small modal prompt for a number of seconds, prefilled with the caller's text, and hands
 * back what the user typed. The constructor does the whole layout once; Run then centres the
 * window, blocks until it is answered and reads the box.
 */
#include "shell/tabs/RefreshIntervalDialog.h"

#include "shell/common/DialogPlacement.h"
#include "platform/Prompter.h"

#include <gdkmm/rgba.h>

namespace xyf {

RefreshIntervalDialog::RefreshIntervalDialog(const std::string& proposed) : SkinnedWindow(true, 260, 150) {
    set_title("设置刷新频率(秒)");
    intervalLabel.set_text("页面刷新间隔");
    secondsLabel.set_text("秒");
    noteTitle.set_text("注意：");
    noteShort.set_text("请不要设置过短的时间间隔");
    noteAdvice.set_text("推荐设置大于20秒");
    intervalBox.set_text(proposed);
    intervalBox.set_width_chars(8);
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(&intervalLabel), static_cast<Gtk::Widget*>(&secondsLabel),
                           static_cast<Gtk::Widget*>(&intervalBox), static_cast<Gtk::Widget*>(&noteTitle),
                           static_cast<Gtk::Widget*>(&noteShort), static_cast<Gtk::Widget*>(&noteAdvice)})
        w->show();
    // The edit box 3 pixels right of its label, "秒" 3 pixels right of the edit box (a hidden
    // widget measures 0 wide, so they are shown first).
    int labelWidth = 0, natural = 0;
    intervalLabel.get_preferred_width(labelWidth, natural);
    int editWidth = 0;
    intervalBox.get_preferred_width(editWidth, natural);
    Client().put(intervalLabel, 16, 18);
    // With a label 80 wide the box starts at 16 + 80 + 3 = 99; a box 90 wide then puts the unit
    // label at 99 + 90 + 3 = 192.
    Client().put(intervalBox, 16 + labelWidth + 3, 12);
    Client().put(secondsLabel, 16 + labelWidth + 3 + editWidth + 3, 18);
    Client().put(noteTitle, 16, 52);
    Client().put(noteShort, 16, 70);
    Client().put(noteAdvice, 16, 88);
    for (Gtk::Label* n : {&noteTitle, &noteShort, &noteAdvice}) n->override_color(Gdk::RGBA("red"));
    EnterAnswersOk(*this, intervalBox);
    SetShowSeparator(true);
    AddDialogButtons(1);
}

std::optional<std::string> RefreshIntervalDialog::Run(Gtk::Window* owner) {
    CentreDialogOn(*this, owner);
    // Any other result gives nullopt, which a caller can tell from a confirmed empty box.
    if (ShowModal() != kResultOk) return std::nullopt;
    // Handed back as typed, with no parsing or range check here: the red notes only advise.
    return std::string(intervalBox.get_text());
}

}  // namespace xyf
