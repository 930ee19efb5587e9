#pragma once
#include "platform/XmlDocument.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xyf {

// The entries of a profile document; the one place that knows their element and attribute
// names. Saved accounts fill the root's first folder, game list entries the two lists of its
// second:
//   <item location user caption pass origin/>   a saved account (an element of any name is
//                                         read); origin, the site it belongs to, is missing in
//                                         older files

//   <item location caption/>             a game in my games or recently played

// One saved account as stored; an account file may lack the caption or the password.
struct SavedAccount {
    std::string location;
    std::string user;
    std::optional<std::string> caption;
    std::optional<std::string> password;
    // The site whose pages it may be filled into; empty when not recorded (older files).
    std::string origin{};

    bool operator==(const SavedAccount&) const = default;
};

// The attribute order of a new saved account. Files keep it, so it stays as it always was:
// an account stored from a captured login form starts with its caption, any other with its
// location.
enum class SavedAccountOrder { kLocationFirst, kCaptionFirst };

// The saved accounts of one document, ours or an account file's. A null folder holds none.
class SavedAccounts {
public:
    explicit SavedAccounts(pugi::xml_node folder) : folder_(folder) {}
    // The root's first element; null while the document has no root.
    static SavedAccounts Of(const XmlDocument& doc);

    pugi::xml_node Folder() const { return folder_; }

    // First entry with exactly this location and user, or a null node.
    pugi::xml_node Find(std::string_view location, std::string_view user) const;
    // The same for a login on a site: an entry saved for another site is another account. An
    // entry without a site, or an empty site asked for, matches any.
    pugi::xml_node FindForSite(std::string_view location, std::string_view user, std::string_view origin) const;
    // First entry with this location and user whose site is not recorded, or a null node.
    pugi::xml_node FindWithoutSite(std::string_view location, std::string_view user) const;
    // First entry with this location and user whose site is exactly this one (empty: none
    // recorded), or a null node.
    pugi::xml_node FindExact(std::string_view location, std::string_view user, std::string_view origin) const;
    // The password of the first entry; nothing when there is no entry or it stores no password.
    std::optional<std::string> SavedPassword(std::string_view location, std::string_view user) const;
    // Every entry with this location and user that stores a password: password and site.
    std::vector<std::pair<std::string, std::string>> SavedLogins(std::string_view location,
                                                                 std::string_view user) const;
    // Every element that has both a location and a user, in document order.
    std::vector<SavedAccount> List() const;

    // Appends an entry in the given order; an absent caption or password, or an empty site, is
    // not written. The site comes last, so a reader that does not know it finds all else in place.
    pugi::xml_node Add(const SavedAccount& account, SavedAccountOrder order);
    // Overwrites an entry's caption, password and site in place, removing those the account
    // lacks; its location and user stay.
    static void Update(pugi::xml_node entry, const SavedAccount& account);
    // An entry's site; empty when it has none.
    static std::string Origin(pugi::xml_node entry);
    static void SetOrigin(pugi::xml_node entry, const std::string& origin);
    // Sets an entry's caption, user and password, in that order; those it has keep their place.
    static void Edit(pugi::xml_node entry, const std::string& caption, const std::string& user,
                     const std::string& password);

private:
    pugi::xml_node folder_;
};

// Game list entries, in a list folder of the profile.
// First entry whose location equals the text exactly, or a null node.
pugi::xml_node FindGameListEntry(pugi::xml_node list, std::string_view location);
pugi::xml_node AppendGameListEntry(pugi::xml_node list, const std::string& location, const std::string& caption);
pugi::xml_node PrependGameListEntry(pugi::xml_node list, const std::string& location, const std::string& caption);
// An entry's location; nothing when it has none.
std::optional<std::string> GameListEntryLocation(pugi::xml_node entry);
// An entry's caption; a missing one reads as empty.
std::string GameListEntryCaption(pugi::xml_node entry);

}  // namespace xyf
