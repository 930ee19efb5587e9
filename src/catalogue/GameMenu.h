#pragma once
#include "catalogue/Catalogue.h"
#include "catalogue/GameTree.h"
#include "profiles/ProfileEntries.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xyf {

// The game menu of one right-clicked row, built afresh at every opening. Its commands name the
// row by id, so a row deleted or a tree rebuilt while the menu was open turns them into no-ops.
class GameMenu {
public:
    enum class Command { kAddAccount, kSeparator, kLogin, kFavourite, kInfo, kCommunity, kDelete };
    struct Item {
        Command command;
        std::string caption;
        std::string user;  // kLogin only
    };

    // Nothing for an invalid row or one that is not a game with an XML node.
    static std::optional<GameMenu> Open(const GameTree& tree, RowId row, const SavedAccounts& accounts);

    RowId Row() const { return row_; }
    const std::string& Location() const { return location_; }
    const std::vector<Item>& Items() const { return items_; }
    // Whether the command's row still exists (the widget checks before acting).
    bool Targets(const GameTree& tree) const { return tree.Valid(row_); }

    // "游戏资讯" / "社区交流": the page to open for the row. A row with a location is looked up in
    // the catalogue (a direct address resolves to nothing); the node's infoUrl / bbsUrl when it is
    // an http or https address, else the home site (home + "bbs/" for the community page).
    // Nothing when the row no longer exists.
    enum class Page { kInfo, kCommunity };
    std::optional<std::string> PageAddress(const GameTree& tree, const Catalogue& catalogue, Page page,
                                           const std::string& homeSite) const;

    // Only these schemes are opened in a tab; anything else (javascript:, file:, ...) is refused.
    static bool IsWebAddress(std::string_view address);

private:
    RowId row_;
    std::string location_;
    std::vector<Item> items_;
};

}  // namespace xyf
