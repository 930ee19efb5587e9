#pragma once
#include "shell/accounts/SaveAccountFlow.h"
#include "skin/SkinnedWindow.h"

#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <string>

namespace xyf {

// The save-account prompt: display name and the two check boxes, and the game the login is for
// (with logins of several tabs captured at once, prompts come one after another).
class SaveAccountPrompt : public SkinnedWindow {
public:
    SaveAccountPrompt(const std::string& pageTitle, const std::string& game);
    SavePromptAnswer Run(Gtk::Window* owner);

    Gtk::Label nameLabel;
    Gtk::Entry nameBox;
    Gtk::CheckButton dontAskBox, dontSaveBox;
    Gtk::Label gameLabel, gameName;
};

}  // namespace xyf
