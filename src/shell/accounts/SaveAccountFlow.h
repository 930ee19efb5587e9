#pragma once
#include "platform/Prompter.h"
#include "profiles/ProfileEntries.h"
#include "protocol/Payloads.h"
#include "settings/Settings.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The shell's answer to a captured login: whether to ask, what to store, the recently played
// list; and the "保存当前帐号" command.
namespace xyf {

inline constexpr const char* kSavePromptCaption = "保存帐号";
inline constexpr const char* kNoAccountText = "该页面没有帐号信息，无法保存！";

// What the user chose in the save prompt SaveAccountPrompt.
struct SavePromptAnswer {
    bool ok = false;
    std::string caption;        // the caption box, pre-filled with the page title
    bool dontAskAgain = false;  // "以后不再询问"
    bool dontSave = false;      // "不保存该帐号"
};

// The save prompt, and the message box for the overwrite question and the nothing-captured
// message.
class SaveAccountUi : public Prompter {
public:
    // `location`: the game the login is for; the prompt names it.
    virtual SavePromptAnswer ShowSavePrompt(const std::string& pageTitle, const std::string& location) = 0;
};

// The saved accounts and the recently played list of the open profile.
class SavedAccountStore {
public:
    virtual ~SavedAccountStore() = default;
    // First saved account with exactly this location and user, or a null node. One saved for
    // another site than `origin` is another account (an empty site matches any).
    virtual pugi::xml_node FindSavedAccount(std::string_view location, std::string_view user,
                                            std::string_view origin) = 0;
    // Appends a saved account; an empty or damaged profile gets its folders first.
    virtual void AddSavedAccount(const SavedAccount& account, SavedAccountOrder order) = 0;
    virtual void SaveProfile() = 0;
    // Moves the game to the front of the recently played list (saved with the next save).
    virtual void AddRecentGame(const std::string& location) = 0;
};

class ProfileStore;
class GameLists;

// The shell's profile document and its game lists as the save flow uses them.
class ProfileAccountStore : public SavedAccountStore {
public:
    ProfileAccountStore(ProfileStore& profile, GameLists& lists) : profile_(profile), lists_(lists) {}
    pugi::xml_node FindSavedAccount(std::string_view location, std::string_view user,
                                    std::string_view origin) override;
    void AddSavedAccount(const SavedAccount& account, SavedAccountOrder order) override;
    void SaveProfile() override;
    void AddRecentGame(const std::string& location) override;

private:
    ProfileStore& profile_;
    GameLists& lists_;
};

enum class SaveOutcome {
    kIgnored,      // a record without location
    kAlreadySaved, // the account is in the profile already (or the kind asks for nothing)
    kCancelled,    // Cancel in the prompt, or No to overwriting
    kDeclined,     // "不保存该帐号"
    kStored,
    kOverwritten,
};

// The decisions for one readable record from a tab; ShellProtocol reads it from WM_COPYDATA and
// drops what does not come from a tab or does not read. A failed settings write (for
// "以后不再询问") does not cost the account: it is stored first and the error thrown afterwards.
SaveOutcome HandleCapturedAccount(const CapturedAccount& account, Settings& settings, SavedAccountStore& store,
                                  SaveAccountUi& ui);

}  // namespace xyf
