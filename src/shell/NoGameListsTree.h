#pragma once
#include "profiles/GameListsView.h"

namespace xyf {

// The recently played list changes reach the side bar once it exists; until then nothing
// shows the lists, so there is nothing to update. Its message box is the window's.
class NoGameListsTree : public GameListsView {
public:
    explicit NoGameListsTree(Prompter& prompter) : prompter_(prompter) {}

    void OnMyGameAdded(pugi::xml_node) override {}
    void OnRecentListChanged() override {}
    void OnListEntryRemoved(pugi::xml_node) override {}
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override {
        return prompter_.ShowMessageBox(text, caption, buttons);
    }

private:
    Prompter& prompter_;
};

}  // namespace xyf
