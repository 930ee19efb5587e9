/*
 * Decides what happens to one captured login and carries it out on the store, the settings and the
 * prompt. HandleCapturedAccount looks the account up first and passes the manual kind to
 * HandleManualCapture; a form login leads to a prompt only if the account is new and SaveForm is
 * on. An error from StopAsking is held back and rethrown by Finish, after any storing is done.
 */
#include "shell/accounts/SaveAccountFlow.h"

#include "profiles/GameLists.h"
#include "platform/XmlDocument.h"
#include "profiles/ProfileStore.h"

#include <exception>

namespace xyf {

pugi::xml_node ProfileAccountStore::FindSavedAccount(std::string_view location, std::string_view user,
                                                     std::string_view origin) {
    return profile_.Accounts().FindForSite(location, user, origin);
}

void ProfileAccountStore::AddSavedAccount(const SavedAccount& account, SavedAccountOrder order) {
    // Gives an empty or damaged profile its folders; the saved accounts are the first.
    lists_.EnsureProfileFolders();
    profile_.Accounts().Add(account, order);
}

void ProfileAccountStore::SaveProfile() { profile_.SaveProfile(); }

void ProfileAccountStore::AddRecentGame(const std::string& location) { lists_.AddRecentGame(location); }

namespace {

// "以后不再询问": the flag goes off in memory at once; a failing write is kept for later.
void StopAsking(Settings& settings, std::exception_ptr& failed) {
    try {
        settings.SetSaveForm(false);
    } catch (...) {
        failed = std::current_exception();
    }
}

// Each return after StopAsking goes through here, or a held error would be lost. When it throws,
// the caller gets no outcome although the account may be saved.
SaveOutcome Finish(SaveOutcome outcome, const std::exception_ptr& failed) {
    if (failed) std::rethrow_exception(failed);
    return outcome;
}

// The manual kind: always asks, leaves the recently played list alone, offers to overwrite.
SaveOutcome HandleManualCapture(const CapturedAccount& a, pugi::xml_node existing, Settings& settings,
                                SavedAccountStore& store, SaveAccountUi& ui) {
    SavePromptAnswer answer = ui.ShowSavePrompt(a.title, a.location);
    // Cancel comes before the check boxes, so a ticked "以后不再询问" has no effect then.
    if (!answer.ok) return SaveOutcome::kCancelled;
    std::exception_ptr failed;
    if (answer.dontAskAgain) StopAsking(settings, failed);
    if (answer.dontSave) return Finish(SaveOutcome::kDeclined, failed);
    const SavedAccount account{a.location, a.user, answer.caption, a.password, a.origin};
    SaveOutcome outcome;
    if (existing) {
        // No keeps the stored account as it is, but "以后不再询问" has already been applied.
        if (ui.ShowMessageBox(kOverwriteAccountText, kCaptionHint, MessageButtons::YesNo) != kResultYes)
            return Finish(SaveOutcome::kCancelled, failed);
        SavedAccounts::Update(existing, account);
        outcome = SaveOutcome::kOverwritten;
    } else {
        store.AddSavedAccount(account, SavedAccountOrder::kLocationFirst);
        outcome = SaveOutcome::kStored;
    }
    store.SaveProfile();
    return Finish(outcome, failed);
}

}  // namespace

SaveOutcome HandleCapturedAccount(const CapturedAccount& a, Settings& settings, SavedAccountStore& store,
                                  SaveAccountUi& ui) {
    if (a.location.empty()) return SaveOutcome::kIgnored;
    pugi::xml_node existing = store.FindSavedAccount(a.location, a.user, a.origin);
    if (a.kind == kCaptureKindManual) return HandleManualCapture(a, existing, settings, store, ui);

    const bool formCapture = a.kind == kCaptureKindForm;
    // Done before the check for an existing account, so logging in with a saved one also moves its
    // game to the front. Without a later save the change stays in memory.
    if (formCapture) store.AddRecentGame(a.location);
    if (existing || !formCapture) return SaveOutcome::kAlreadySaved;

    // With SaveForm off these defaults stand: both check boxes count as unticked and the account
    // is stored unasked under the page title.
    SavePromptAnswer answer;
    answer.caption = a.title;
    if (settings.SaveForm()) {
        answer = ui.ShowSavePrompt(a.title, a.location);
        if (!answer.ok) return SaveOutcome::kCancelled;
    }
    std::exception_ptr failed;
    // Both boxes can be ticked: this account is then left out, while later new form logins are
    // stored without a prompt.
    if (answer.dontAskAgain) StopAsking(settings, failed);
    if (answer.dontSave) return Finish(SaveOutcome::kDeclined, failed);

    store.AddSavedAccount({a.location, a.user, answer.caption, a.password, a.origin}, SavedAccountOrder::kCaptionFirst);
    store.SaveProfile();
    return Finish(SaveOutcome::kStored, failed);
}

}  // namespace xyf
