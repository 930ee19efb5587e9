#include "shell/accounts/SaveAccountPrompt.h"

#include "shell/common/DialogPlacement.h"
#include "platform/Prompter.h"

namespace xyf {

SaveAccountPrompt::SaveAccountPrompt(const std::string& pageTitle) : SkinnedWindow(true, 300, 130) {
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
    for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(&nameLabel), static_cast<Gtk::Widget*>(&nameBox),
                           static_cast<Gtk::Widget*>(&dontAskBox), static_cast<Gtk::Widget*>(&dontSaveBox)})
        w->show();
    EnterAnswersOk(*this, nameBox);
    AddDialogButtons(1);
}

SavePromptAnswer SaveAccountPrompt::Run(Gtk::Window* owner) {
    CentreDialogOn(*this, owner);
    SavePromptAnswer a;
    a.ok = ShowModal() == kResultOk;
    a.caption = nameBox.get_text();
    a.dontAskAgain = dontAskBox.get_active();
    a.dontSave = dontSaveBox.get_active();
    return a;
}

}  // namespace xyf
