/*
 * Turns a game launch into argument vectors, one per tab host to start. The users come from the
 * saved accounts whose location equals the game's exactly, and a choice between several of them is
 * left to a callback. Nothing is started here, so an empty result means no host at all.
 */
#include "catalogue/LaunchPlan.h"

namespace xyf {

namespace {

TabHostArgs Base(const LaunchPlan::Host& host, const std::string& location) {
    return {host.executable, std::to_string(host.container), location};
}

}  // namespace

std::vector<std::string> LaunchPlan::UsersOf(const SavedAccounts& accounts, std::string_view location) {
    std::vector<std::string> users;
    for (SavedAccount& a : accounts.List())
        if (a.location == location) users.push_back(std::move(a.user));
    return users;
}

std::vector<TabHostArgs> LaunchPlan::ForGame(const Host& host, const std::string& location,
                                             const std::vector<std::string>& users, bool fillForm,
                                             const AskAccounts& ask, const SessionFolderOf& folderOf) {
    auto folder = [&](const std::string& user) { return folderOf ? folderOf(user) : std::string(); };
    if (users.empty() || !fillForm) return {Base(host, location)};
    if (users.size() == 1) return {ForAccount(host, location, users.front(), folder(users.front()))};
    // Without a callback the launch counts as cancelled, the same as a dismissed dialog.
    const std::optional<std::vector<bool>> ticks = ask ? ask(users) : std::nullopt;
    std::vector<TabHostArgs> out;
    if (!ticks) return out;
    // Ticks pair with users by position, so {true, false, true} for three users gives two hosts.
    // Users beyond a shorter tick list count as unticked.
    for (std::size_t i = 0; i < users.size() && i < ticks->size(); ++i)
        if ((*ticks)[i]) out.push_back(ForAccount(host, location, users[i], folder(users[i])));
    return out;
}

TabHostArgs LaunchPlan::ForAccount(const Host& host, const std::string& location, const std::string& user,
                                   const std::string& sessionFolder) {
    TabHostArgs args = Base(host, location);
    args.push_back(user);
    // Arguments are told apart by position, so the folder may only follow a user.
    if (!sessionFolder.empty()) args.push_back(sessionFolder);
    return args;
}

bool LaunchPlan::NeedsOwnHost(const AccountNetwork& network) {
    return network.keepLogin || !network.proxy.empty() || !network.userAgent.empty();
}

}  // namespace xyf
