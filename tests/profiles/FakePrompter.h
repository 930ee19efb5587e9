#pragma once
#include "profiles/GameListsView.h"

#include <deque>
#include <string>
#include <vector>

namespace xyf::test {

// Records every message box and answers from a script (OK when the script runs out), and
// records what the side bar's tree would have been told.
class FakeView : public GameListsView {
public:
    struct Box {
        std::string text, caption;
        MessageButtons buttons;
    };
    std::vector<Box> boxes;
    std::deque<int> answers;
    std::vector<std::string> added;    // locations of entries reported added
    std::vector<std::string> removed;  // locations of entries reported removed
    int recentChanges = 0;
    int holdDepth = 0;
    int holds = 0;

    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override {
        boxes.push_back({text, caption, buttons});
        if (answers.empty()) return kResultOk;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    void OnMyGameAdded(pugi::xml_node entry) override { added.emplace_back(entry.attribute("location").value()); }
    void OnRecentListChanged() override { ++recentChanges; }
    void OnListEntryRemoved(pugi::xml_node entry) override {
        removed.emplace_back(entry.attribute("location").value());
    }
    void BeginTreeUpdate() override {
        ++holdDepth;
        ++holds;
    }
    void EndTreeUpdate() override { --holdDepth; }
};

}  // namespace xyf::test
