/*
 * Lays out the save-account prompt at fixed positions and turns its boxes into a SavePromptAnswer
 * once the modal run ends. It changes neither settings nor profile; that is left to whoever gets
 * the answer.
 */
#include "shell/accounts/SaveAccountPrompt.h"

#include "shell/common/DialogPlacement.h"
#include "platform/Prompter.h"

namespace xyf {

SaveAccountPrompt::SaveAccountPrompt(const std::string& pageTitle, const std::string& game)
    : SkinnedWindow(true, 300, 160) {
    set_title(kSavePromptCaption);
    nameLabel.set_text("帐号名称");
    Client().put(nameLabel, 16, 18);
    nameBox.set_text(pageTitle);
    nameBox.set_size_request(200, -1);
    Client().put(nameBox, 80, 12);
    dontAskBox.set_label("以后不再询问");
    Client().put(dontAskBox, 16, 50);
    dontSaveBox.set_label("不保存该帐号");
    Client().put(dontSaveBox, 160, 50);
    // Below the other controls, which keep their places.
    gameLabel.set_text("游戏名称");
    Client().put(gameLabel, 16, 84);
    gameName.set_text(game);
    // A name wider than the 200 requested below is cut with an ellipsis instead of widening the
    // label.
    gameName.set_ellipsize(Pango::ELLIPSIZE_END);
    gameName.set_xalign(0);
    gameName.set_size_request(200, -1);
    Client().put(gameName, 80, 84);
    // The casts give the list a single element type, which cannot be deduced from the different
    // widget pointers.
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(&nameLabel), static_cast<Gtk::Widget*>(&nameBox),
                           static_cast<Gtk::Widget*>(&dontAskBox), static_cast<Gtk::Widget*>(&dontSaveBox),
                           static_cast<Gtk::Widget*>(&gameLabel), static_cast<Gtk::Widget*>(&gameName)})
        w->show();
    EnterAnswersOk(*this, nameBox);
    AddDialogButtons(1);
}

SavePromptAnswer SaveAccountPrompt::Run(Gtk::Window* owner) {
    CentreDialogOn(*this, owner);
    SavePromptAnswer a;
    a.ok = ShowModal() == kResultOk;
    // Filled in after Cancel too, so callers must check ok before using the rest.
    a.caption = nameBox.get_text();
    a.dontAskAgain = dontAskBox.get_active();
    a.dontSave = dontSaveBox.get_active();
    return a;
}

}  // namespace xyf
