#include "profiles/AccountTransfer.h"

#include "platform/Error.h"
#include "platform/FileIo.h"
#include "profiles/ProfileEntries.h"

#include <utility>

namespace xyf {

namespace {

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
    std::optional<std::string> stored = ReadRegularFile(*file, kMaxAccountFileBytes);
    if (!stored) {
        prompter_.ShowMessageBox(kImportFailedText, kCaptionHint, MessageButtons::Ok);
        return;
    }
    ImportAccountBytes(std::move(*stored));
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

    // Both folders before anything merges: a file that lacks one changes nothing.
    const pugi::xml_node theirAccounts = ElementAt(theirRoot, 0);
    if (!theirAccounts) throw Error("The account file has no folder of saved accounts.");
    const pugi::xml_node theirGames = ElementAt(ElementAt(theirRoot, 1), 0);
    if (!theirGames) throw Error("The account file has no list of favourite games.");

    lists_.EnsureProfileFolders();
    SavedAccounts ours = store_.Accounts();
    for (const SavedAccount& account : SavedAccounts(theirAccounts).List()) {
        // An account saved for another site is another account, not one to overwrite.
        if (pugi::xml_node target = ours.FindForSite(account.location, account.user, account.origin)) {
            if (prompter_.ShowMessageBox(kOverwriteAccountText, kCaptionConfirm, MessageButtons::YesNo) == kResultYes)
                SavedAccounts::Update(target, account);
        } else {
            ours.Add(account, SavedAccountOrder::kLocationFirst);
        }
    }

    {
        TreeUpdateHold hold(lists_.View());
        for (pugi::xml_node e = theirGames.first_child(); e; e = e.next_sibling()) {
            if (e.type() != pugi::node_element) continue;
            if (std::optional<std::string> location = GameListEntryLocation(e)) lists_.AddMyGame(*location, false);
        }
    }

    store_.SaveProfile();
    prompter_.ShowMessageBox(kImportDoneText, kCaptionHint, MessageButtons::Ok);
}

}  // namespace xyf
