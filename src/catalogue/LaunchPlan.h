#pragma once
#include "profiles/AccountSessionData.h"
#include "profiles/ProfileEntries.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xyf {

// The argument vector of one tab-host start: executable, container handle in decimal, game
// location and, optionally, the user and then the folder that keeps the account's website
// data. Values with blanks or a leading "--" stay whole.
using TabHostArgs = std::vector<std::string>;

// Which tab hosts a game launch starts.
class LaunchPlan {
public:
    struct Host {
        std::string executable;
        std::uint64_t container = 0;  // the container panel's window handle
    };
    // Shown when a game has two or more accounts and FillForm is on: gives one tick per user
    // (in list order), or nothing when the dialog was cancelled.
    using AskAccounts = std::function<std::optional<std::vector<bool>>(const std::vector<std::string>& users)>;

    // The folder where a user's tab host keeps its website data; empty for an empty session.
    using SessionFolderOf = std::function<std::string(const std::string& user)>;

    // The users of the saved accounts of a game, in document order.
    static std::vector<std::string> UsersOf(const SavedAccounts& accounts, std::string_view location);

    // Double-click: none -> one host without user; one -> with the user when fillForm is on;
    // two or more -> one without user when fillForm is off, else one per ticked user.
    static std::vector<TabHostArgs> ForGame(const Host& host, const std::string& location,
                                            const std::vector<std::string>& users, bool fillForm,
                                            const AskAccounts& ask, const SessionFolderOf& folderOf = {});
    // "登录：[user]": always with the user, whatever fillForm says.
    static TabHostArgs ForAccount(const Host& host, const std::string& location, const std::string& user,
                                  const std::string& sessionFolder = {});
    // Whether a launch of this account needs a tab host started and set up for it alone: one
    // that keeps the account's website data, or uses its own proxy or user agent. A host
    // started ahead with an empty session and the system's network settings will not do.
    static bool NeedsOwnHost(const AccountNetwork& network);
};

}  // namespace xyf
