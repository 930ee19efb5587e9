#pragma once
#include "catalogue/GameTree.h"
#include "profiles/GameListsView.h"

#include <functional>

namespace xyf {

// Carries the game lists' changes into the game tree; messages go to the given prompter.
class GameTreeListsView : public GameListsView {
public:
    GameTreeListsView(GameTree& tree, Prompter& prompter) : tree_(tree), prompter_(prompter) {}

    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override {
        return prompter_.ShowMessageBox(text, caption, buttons);
    }
    void OnMyGameAdded(pugi::xml_node entry) override {
        tree_.AppendMyGame(entry);
        Changed();
    }
    void OnRecentListChanged() override {
        tree_.ReloadRecentList();
        Changed();
    }
    void OnListEntryRemoved(pugi::xml_node entry) override {
        tree_.RemoveListEntryRows(entry);
        Changed();
    }

    // The widget showing the tree repaints.
    std::function<void()> onChanged;

private:
    void Changed() {
        if (onChanged) onChanged();
    }

    GameTree& tree_;
    Prompter& prompter_;
};

}  // namespace xyf
