/*
 * Finds, reads and writes the entries of a profile document directly in its XML tree, with no copy
 * or index beside it. Account lookups share one test on location and user. Find gives the first
 * match and the searches by site walk on from there through its siblings, so document order
 * decides between duplicates. Returned nodes are handles into the document, so a change made
 * through them changes the document itself. Nothing here saves; that is left to the caller.
 */
#include "profiles/ProfileEntries.h"

namespace xyf {

namespace {

constexpr const char* kEntryName = "item";
constexpr const char* kLocation = "location";
constexpr const char* kUser = "user";
constexpr const char* kCaption = "caption";
constexpr const char* kPassword = "pass";
constexpr const char* kOrigin = "origin";

// Keeps a missing attribute apart from an empty one: no caption gives nullopt, caption="" gives an
// empty string.
std::optional<std::string> OptionalAttr(pugi::xml_node node, const char* name) {
    if (pugi::xml_attribute a = node.attribute(name)) return std::string(a.value());
    return std::nullopt;
}

void SetOrRemove(pugi::xml_node node, const char* name, const std::optional<std::string>& value) {
    if (value) {
        SetAttr(node, name, *value);
    } else {
        RemoveAttr(node, name);
    }
}

void SetIfPresent(pugi::xml_node node, const char* name, const std::optional<std::string>& value) {
    if (value) SetAttr(node, name, *value);
}

// An element with exactly this location and user; one that lacks either never matches.
bool IsAccount(pugi::xml_node item, std::string_view location, std::string_view user) {
    if (item.type() != pugi::node_element) return false;
    pugi::xml_attribute loc = item.attribute(kLocation);
    pugi::xml_attribute usr = item.attribute(kUser);
    // A missing attribute reads as empty text in pugixml, so without the two presence tests an
    // entry lacking a user would match a search for an empty user.
    return loc && usr && loc.value() == location && usr.value() == user;
}

void SetGameListEntry(pugi::xml_node entry, const std::string& location, const std::string& caption) {
    SetAttr(entry, kLocation, location);
    SetAttr(entry, kCaption, caption);
}

}  // namespace

SavedAccounts SavedAccounts::Of(const XmlDocument& doc) { return SavedAccounts(ElementAt(doc.Root(), 0)); }

pugi::xml_node SavedAccounts::Find(std::string_view location, std::string_view user) const {
    for (pugi::xml_node item = folder_.first_child(); item; item = item.next_sibling())
        if (IsAccount(item, location, user)) return item;
    return {};
}

pugi::xml_node SavedAccounts::FindForSite(std::string_view location, std::string_view user,
                                          std::string_view origin) const {
    // Starting at the first match loses nothing, as no earlier sibling can match.
    for (pugi::xml_node item = Find(location, user); item; item = item.next_sibling()) {
        if (!IsAccount(item, location, user)) continue;
        const std::string site = Origin(item);
        // The first acceptable entry wins, not the closest one: with sites "" and "a" stored in
        // that order, asking for "a" returns the entry without a site. FindExact would return the
        // second.
        if (origin.empty() || site.empty() || site == origin) return item;
    }
    return {};
}

pugi::xml_node SavedAccounts::FindWithoutSite(std::string_view location, std::string_view user) const {
    return FindExact(location, user, "");
}

pugi::xml_node SavedAccounts::FindExact(std::string_view location, std::string_view user,
                                        std::string_view origin) const {
    for (pugi::xml_node item = Find(location, user); item; item = item.next_sibling())
        if (IsAccount(item, location, user) && Origin(item) == origin) return item;
    return {};
}

std::vector<std::pair<std::string, std::string>> SavedAccounts::SavedLogins(std::string_view location,
                                                                            std::string_view user) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (pugi::xml_node item = Find(location, user); item; item = item.next_sibling()) {
        if (!IsAccount(item, location, user)) continue;
        // An entry without a password attribute is left out, but one with an empty password is
        // listed.
        if (pugi::xml_attribute pass = item.attribute(kPassword)) out.emplace_back(pass.value(), Origin(item));
    }
    return out;
}

std::optional<std::string> SavedAccounts::SavedPassword(std::string_view location, std::string_view user) const {
    // Just the first match is looked at; a later duplicate that does store a password is not
    // consulted.
    pugi::xml_node entry = Find(location, user);
    if (!entry) return std::nullopt;
    return OptionalAttr(entry, kPassword);
}

std::vector<SavedAccount> SavedAccounts::List() const {
    std::vector<SavedAccount> out;
    for (pugi::xml_node e = folder_.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        pugi::xml_attribute location = e.attribute(kLocation);
        pugi::xml_attribute user = e.attribute(kUser);
        if (!location || !user) continue;
        out.push_back({location.value(), user.value(), OptionalAttr(e, kCaption), OptionalAttr(e, kPassword),
                       Origin(e)});
    }
    return out;
}

pugi::xml_node SavedAccounts::Add(const SavedAccount& account, SavedAccountOrder order) {
    // Appended last and without a check for duplicates, so an older entry with the same location
    // and user is still the one Find returns.
    pugi::xml_node item = folder_.append_child(kEntryName);
    if (order == SavedAccountOrder::kCaptionFirst) SetIfPresent(item, kCaption, account.caption);
    SetAttr(item, kLocation, account.location);
    SetAttr(item, kUser, account.user);
    if (order == SavedAccountOrder::kLocationFirst) SetIfPresent(item, kCaption, account.caption);
    SetIfPresent(item, kPassword, account.password);
    SetOrigin(item, account.origin);
    return item;
}

void SavedAccounts::Update(pugi::xml_node entry, const SavedAccount& account) {
    // Absent values are removed here, where Add merely skips them, because the entry may still
    // carry old ones.
    SetOrRemove(entry, kCaption, account.caption);
    SetOrRemove(entry, kPassword, account.password);
    SetOrigin(entry, account.origin);
}

std::string SavedAccounts::Origin(pugi::xml_node entry) { return Attr(entry, kOrigin); }

void SavedAccounts::SetOrigin(pugi::xml_node entry, const std::string& origin) {
    // An empty site removes the attribute instead of storing empty text, so an entry set this way
    // is one that FindWithoutSite can find.
    SetOrRemove(entry, kOrigin, origin.empty() ? std::nullopt : std::optional<std::string>(origin));
}

void SavedAccounts::Edit(pugi::xml_node entry, const std::string& caption, const std::string& user,
                         const std::string& password) {
    // The site is not touched, so an account given another user still belongs to the same site.
    SetAttr(entry, kCaption, caption);
    SetAttr(entry, kUser, user);
    SetAttr(entry, kPassword, password);
}

pugi::xml_node FindGameListEntry(pugi::xml_node list, std::string_view location) {
    for (pugi::xml_node e = list.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        pugi::xml_attribute loc = e.attribute(kLocation);
        if (loc && loc.value() == location) return e;
    }
    return {};
}

pugi::xml_node AppendGameListEntry(pugi::xml_node list, const std::string& location, const std::string& caption) {
    pugi::xml_node entry = list.append_child(kEntryName);
    SetGameListEntry(entry, location, caption);
    return entry;
}

pugi::xml_node PrependGameListEntry(pugi::xml_node list, const std::string& location, const std::string& caption) {
    // As the first child, the new entry is found by FindGameListEntry before an older one with the
    // same location.
    pugi::xml_node entry = list.prepend_child(kEntryName);
    SetGameListEntry(entry, location, caption);
    return entry;
}

std::optional<std::string> GameListEntryLocation(pugi::xml_node entry) { return OptionalAttr(entry, kLocation); }

std::string GameListEntryCaption(pugi::xml_node entry) { return Attr(entry, kCaption); }

}  // namespace xyf
