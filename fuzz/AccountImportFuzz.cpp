// Account-file import into a small profile held in memory. The input is the plain text,
// scrambled before the import (see ProfileFuzz.cpp). Overwrite questions are answered Yes and
// No in turn.
#include "profiles/GameLists.h"
#include "platform/Error.h"
#include "profiles/AccountTransfer.h"
#include "profiles/Scrambler.h"

#include <cstddef>
#include <cstdint>

namespace {

class AlternatingView : public xyf::GameListsView {
public:
    int ShowMessageBox(const std::string&, const std::string&, xyf::MessageButtons buttons) override {
        if (buttons != xyf::MessageButtons::YesNo) return xyf::kResultOk;
        return (++questions % 2) ? xyf::kResultYes : xyf::kResultNo;
    }
    void OnMyGameAdded(pugi::xml_node) override {}
    void OnRecentListChanged() override {}
    void OnListEntryRemoved(pugi::xml_node) override {}
    void BeginTreeUpdate() override { ++depth; }
    void EndTreeUpdate() override { --depth; }
    int questions = 0;
    int depth = 0;
};

const char kProfile[] =
    "<?xml version=\"1.0\"?><folder><folder><item location=\"L\" user=\"u\" caption=\"c\" pass=\"p\"/>"
    "</folder><folder><folder><item location=\"G\" caption=\"G\"/></folder><folder/></folder></folder>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xyf::ProfileStore store("/nonexistent-fuzz-folder");  // no path: saves are no-ops
    if (!store.LoadProfileBytes(xyf::Scramble(kProfile))) __builtin_trap();
    AlternatingView view;
    xyf::GameLists lists(store, view);
    xyf::AccountTransfer transfer(store, lists, view);
    try {
        transfer.ImportAccountBytes(xyf::Scramble(std::string(reinterpret_cast<const char*>(data), size)));
    } catch (const xyf::Error&) {
    }
    if (view.depth != 0) __builtin_trap();
    if (!store.FindSavedAccount("L", "u")) __builtin_trap();  // import never loses an account
    return 0;
}
