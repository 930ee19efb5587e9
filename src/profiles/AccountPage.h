#pragma once
#include "profiles/AccountSessionData.h"
#include "profiles/ProfileStore.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace xyf {

// What the account manager page asks for. The page posts one JSON object per command:
//   {"cmd":"save","id":N,"caption":"...","user":"...","password":"..."
//    [,"keep":0|1,"proxy":"...","proxyUser":"...","proxyPassword":"...","agent":"..."]}
//   {"cmd":"delete","id":N}
//   {"cmd":"clearlogin","id":N}     empties the account's kept website data
struct AccountPageCommand {
    enum class Kind { kSave, kDelete, kClearLogin };
    Kind kind = Kind::kSave;
    long long id = 0;
    std::string caption, user, password;
    // The session settings; absent when the page did not send them (they stay as stored).
    std::optional<AccountNetwork> network{};

    bool operator==(const AccountPageCommand&) const = default;
};

// Nothing when the text is not a JSON object naming a known command with every field it needs,
// each of the right type. Unknown fields are ignored.
std::optional<AccountPageCommand> ParseAccountPageCommand(std::string_view json);

// Throws Error saying what is wrong when the proxy does not parse or a text holds a line break.
void CheckNetwork(const AccountNetwork& network);

// A JSON string literal (quotes included) for UTF-8 text.
std::string JsonQuote(std::string_view text);

// The rows of the account manager page. Account values reach the page only as JSON data; each
// row gets an id that maps back to the account's location and user, looked up again on every
// command, so no document node is held while the page lives.
class AccountPageRows {
public:
    explicit AccountPageRows(ProfileStore& store) : store_(store) {}

    // Every saved account with a caption and a user, in document order, each with a fresh id:
    // [{"id":1,"caption":"...","user":"...","password":"...","site":"...","keep":0,"proxy":"...",
    //   "proxyUser":"...","proxyPassword":"...","agent":"..."}, ...] (site: where the account may
    // be filled in, empty when not recorded; shown, never edited)
    std::string ListAll();
    // The row of the first account with this location and user, with a fresh id; "[]" when
    // there is none or it has no caption.
    std::string RowFor(const std::string& location, const std::string& user);

    // Runs a command on the profile and saves it. False, with nothing changed, when the id was
    // never given out or its account is gone. Throws Error when the save fails (the document in
    // memory keeps the change), and, with nothing changed, when a session setting is malformed
    // (the text says what is wrong). Unticking "保持登录" or deleting the account removes its
    // data folder.
    bool Apply(const AccountPageCommand& command);

private:
    // One user may be kept for two sites of one game: the site tells those rows apart.
    struct Key {
        std::string location, user, origin;
    };
    pugi::xml_node EntryOf(const Key& key) const { return store_.Accounts().FindExact(key.location, key.user, key.origin); }
    std::string Row(const Key& key, const SavedAccount& account, const AccountNetwork& network);
    // Writes the session settings (checked before); the data folder to remove, if unticked.
    std::string ApplyNetwork(pugi::xml_node entry, const AccountNetwork& wanted);

    ProfileStore& store_;
    std::map<long long, Key> ids_;
    long long next_ = 1;
};

}  // namespace xyf
