// The profile reader and the operations that run on a freshly loaded profile. The input is the
// plain text; it is scrambled first so that mutations act on XML rather than on scrambled bytes
// (the scrambler is a bijection, so every stored file is reachable).
#include "profiles/GameLists.h"
#include "platform/Error.h"
#include "profiles/ProfileStore.h"
#include "profiles/Scrambler.h"
#include "profiles/StoredDocument.h"

#include <cstddef>
#include <cstdint>

namespace {

class QuietView : public xyf::GameListsView {
public:
    int ShowMessageBox(const std::string&, const std::string&, xyf::MessageButtons) override { return xyf::kResultOk; }
    void OnMyGameAdded(pugi::xml_node) override {}
    void OnRecentListChanged() override {}
    void OnListEntryRemoved(pugi::xml_node) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No profile path: saving is a no-op, so nothing touches the disk.
    xyf::ProfileStore store("/nonexistent-fuzz-folder");
    const bool parsed = store.LoadProfileBytes(xyf::Scramble(std::string(reinterpret_cast<const char*>(data), size)));
    if (!parsed && store.Document().TopLevelCount() != 1) __builtin_trap();
    store.FindSavedAccount("F\\G\\", "user");
    // Hashed values would run Argon2 with parameters from the input; only the plain form here.
    const std::string stored = xyf::Attr(store.Document().Root(), "password");
    if (!xyf::IsHashedPassword(stored)) store.CheckPassword("secret");
    try {
        QuietView view;
        xyf::GameLists lists(store, view);
        lists.AddRecentGame("F\\G\\");
        lists.AddMyGame("F\\G\\", true);
        lists.RemoveListEntry(xyf::ElementAt(lists.MyGames(), 0));
    } catch (const xyf::Error&) {
    }
    const std::string text = xyf::ScrambledText(store.Document());
    store.ClearProfile();
    if (store.Document().TopLevelCount() > 1) __builtin_trap();
    return static_cast<int>(text.size() & 0);
}
