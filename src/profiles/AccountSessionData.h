#pragma once
#include "platform/XmlDocument.h"

#include <string>
#include <string_view>

namespace xyf {

// The session settings of one saved account, as attributes of its entry next to the others
// (older readers pass over them; older files have none, which reads as all off):
//   keeplogin="1"   the tab host keeps its website data between launches
//   session="..."   the name of that data's folder: random, so the folder names no user
//   proxy, proxyuser, proxypass, agent   the account's proxy and user agent
struct AccountNetwork {
    bool keepLogin = false;
    std::string sessionId{};
    std::string proxy{};
    std::string proxyUser{};
    std::string proxyPassword{};
    std::string userAgent{};

    bool operator==(const AccountNetwork&) const = default;
};

AccountNetwork ReadAccountNetwork(pugi::xml_node entry);
// Writes every field; empty ones (and keeplogin off) are removed from the entry.
void WriteAccountNetwork(pugi::xml_node entry, const AccountNetwork& network);

// 32 lower-case hex digits, the only names a data folder may have: a value from a file that
// is anything else never becomes a path.
bool IsSessionId(std::string_view id);
std::string NewSessionId();

// The folder that holds the data folders of one profile's accounts: the profile file's path
// with ".dat" replaced by ".sessions" (each profile has its own).
std::string SessionsFolderOf(const std::string& profilePath);
// The data folder of one account; empty when the id is not a session id or there is no profile.
std::string SessionFolder(const std::string& profilePath, std::string_view sessionId);

// Creates the folder and its parent as needed, both private to the user (0700). Throws Error.
void MakePrivateFolder(const std::string& folder);
// Removes the folder with everything in it; a folder that is not there is fine. Throws Error.
void RemoveSessionFolder(const std::string& folder);
// Removes what the folder holds and keeps it. Throws Error.
void EmptySessionFolder(const std::string& folder);

}  // namespace xyf
