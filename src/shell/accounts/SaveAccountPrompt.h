#pragma once
#include "shell/accounts/SaveAccountFlow.h"
#include "skin/SkinnedWindow.h"

#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <string>

namespace xyf {

// The save-account prompt: display name and the two check boxes.
class SaveAccountPrompt : public SkinnedWindow {
public:
    explicit SaveAccountPrompt(const std::string& pageTitle);
    SavePromptAnswer Run(Gtk::Window* owner);

    Gtk::Label nameLabel;
    Gtk::Entry nameBox;
    Gtk::CheckButton dontAskBox, dontSaveBox;
};

}  // namespace xyf
