#include "profiles/AccountTransfer.h"

#include "platform/Error.h"
#include "platform/FileIo.h"

namespace xyf {

namespace {

void CopyOrRemove(pugi::xml_node from, pugi::xml_node to, const char* name) {
    if (pugi::xml_attribute a = from.attribute(name)) {
        SetAttr(to, name, a.value());
    } else {
        RemoveAttr(to, name);
    }
}

// Holds the side bar's tree updates for the favourites step, also when a step throws.
class TreeUpdateHold {
public:
    explicit TreeUpdateHold(GameListsView& view) : view_(view) { view_.BeginTreeUpdate(); }
    ~TreeUpdateHold() { view_.EndTreeUpdate(); }
    TreeUpdateHold(const TreeUpdateHold&) = delete;
    TreeUpdateHold& operator=(const TreeUpdateHold&) = delete;

private:
    GameListsView& view_;
};

}  // namespace

void AccountTransfer::ExportAccounts(const std::optional<std::string>& file) {
    if (!file) return;
    bool written = true;
    try {
        // Same bytes as the profile file of this document, passwords included: private as well.
        WriteFileAtomic(*file, ScrambledText(store_.Document()), NewFileAccess::OwnerOnly);
    } catch (const Error&) {
        written = false;
    }
    prompter_.ShowMessageBox(written ? kExportDoneText : kExportFailedText, kCaptionHint, MessageButtons::Ok);
}

void AccountTransfer::ImportAccounts(const std::optional<std::string>& file) {
    if (!file) return;
    ImportAccountBytes(ReadWholeFile(*file));
}

void AccountTransfer::ImportAccountBytes(std::string stored) {
    XmlDocument imported;
    DocumentBuffer buffer;
    // A document without a root (no declaration before it) holds nothing to import: that is a
    // broken file, not a successful import.
    if (!LoadScrambled(imported, std::move(stored), buffer) || imported.TopLevelCount() < 2) {
        prompter_.ShowMessageBox(kImportFailedText, kCaptionHint, MessageButtons::Ok);
        return;
    }
    const pugi::xml_node theirRoot = imported.Root();

    const pugi::xml_node theirAccounts = ElementAt(theirRoot, 0);
    if (!theirAccounts) throw Error("The account file has no folder of saved accounts.");
    lists_.EnsureProfileFolders();
    pugi::xml_node ourAccounts = ElementAt(store_.Document().Root(), 0);
    for (pugi::xml_node e = theirAccounts.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        pugi::xml_attribute location = e.attribute("location");
        pugi::xml_attribute user = e.attribute("user");
        if (!location || !user) continue;
        pugi::xml_node target = store_.FindSavedAccount(location.value(), user.value());
        if (!target) {
            target = ourAccounts.append_child("item");
            SetAttr(target, "location", location.value());
            SetAttr(target, "user", user.value());
        } else if (prompter_.ShowMessageBox(kOverwriteAccountText, kCaptionConfirm, MessageButtons::YesNo) !=
                   kResultYes) {
            continue;
        }
        CopyOrRemove(e, target, "caption");
        CopyOrRemove(e, target, "pass");
    }

    const pugi::xml_node theirGames = ElementAt(ElementAt(theirRoot, 1), 0);
    if (!theirGames) throw Error("The account file has no list of favourite games.");
    {
        TreeUpdateHold hold(lists_.View());
        for (pugi::xml_node e = theirGames.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element) continue;
            if (pugi::xml_attribute location = e.attribute("location")) lists_.AddMyGame(location.value(), false);
        }
    }

    store_.SaveProfile();
    prompter_.ShowMessageBox(kImportDoneText, kCaptionHint, MessageButtons::Ok);
}

}  // namespace xyf
