/*
 * Builds the context menu of one game row and picks the page its info and community entries open.
 * Open takes down the row id, location and items from the tree and the saved accounts; PageAddress
 * reads the tree again through that id, and lets a node's address through only when IsWebAddress
 * accepts it.
 */
#include "catalogue/GameMenu.h"

#include <algorithm>
#include <cctype>

namespace xyf {

std::optional<GameMenu> GameMenu::Open(const GameTree& tree, RowId row, const SavedAccounts& accounts) {
    const pugi::xml_node node = tree.Node(row);
    if (!node || !tree.IsGame(row)) return std::nullopt;
    GameMenu menu;
    menu.row_ = row;
    menu.location_ = GameLocation(node);
    menu.items_.push_back({Command::kAddAccount, "添加帐号", {}});
    menu.items_.push_back({Command::kSeparator, "-", {}});
    bool anyLogin = false;
    for (SavedAccount& a : accounts.List()) {
        if (a.location != menu.location_) continue;
        // Braced initialisers run left to right, so the caption is built before the user name is
        // moved away.
        menu.items_.push_back({Command::kLogin, "登录：[" + a.user + "]", std::move(a.user)});
        anyLogin = true;
    }
    // Without saved accounts the two separators would meet: one is enough.
    if (anyLogin) menu.items_.push_back({Command::kSeparator, "-", {}});
    menu.items_.push_back({Command::kFavourite, "收藏游戏", {}});
    menu.items_.push_back({Command::kInfo, "游戏资讯", {}});
    menu.items_.push_back({Command::kCommunity, "社区交流", {}});
    if (tree.IsListEntry(row)) menu.items_.push_back({Command::kDelete, "删除游戏", {}});
    return menu;
}

bool GameMenu::IsWebAddress(std::string_view address) {
    auto startsWith = [&](std::string_view scheme) {
        return address.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), address.begin(), [](char s, char a) {
                   return std::tolower(static_cast<unsigned char>(a)) == s;
               });
    };
    return startsWith("http://") || startsWith("https://");
}

std::optional<std::string> GameMenu::PageAddress(const GameTree& tree, const Catalogue& catalogue, Page page,
                                                 const std::string& homeSite) const {
    pugi::xml_node node = tree.Node(row_);
    if (!node) return std::nullopt;
    // A failed lookup leaves node null and leads to the home site; the row's own page attributes
    // are then not consulted.
    if (pugi::xml_attribute loc = node.attribute("location")) node = catalogue.FindCatalogueNode(loc.value());
    const char* attr = page == Page::kInfo ? "infoUrl" : "bbsUrl";
    if (node) {
        const std::string address = Attr(node, attr);
        if (IsWebAddress(address)) return address;
    }
    // homeSite must bring its own trailing slash, since "bbs/" is joined on as it is.
    return page == Page::kInfo ? homeSite : homeSite + "bbs/";
}

}  // namespace xyf
