/*
 * Keeps the favourites and the recently played games in the profile document and tells the view
 * about changes. Both lists are reached through EnsureProfileFolders, which creates missing
 * folders first. AddMyGame and RemoveListEntry save at once, while AddRecentGame changes only the
 * document in memory.
 */
#include "profiles/GameLists.h"

#include "profiles/GameLocation.h"
#include "profiles/ProfileEntries.h"
#include "platform/Error.h"

namespace xyf {

namespace {

void EnsureElementChildren(pugi::xml_node node, std::size_t count) {
    while (ElementCount(node) < count) node.append_child("folder");
}

}  // namespace

pugi::xml_node GameLists::EnsureProfileFolders() {
    XmlDocument& doc = store_.Document();
    pugi::xml_node root = doc.TopLevelCount() > 1 ? doc.Root() : AppendProfileSkeleton(doc);
    if (root.type() != pugi::node_element) throw Error("The profile document has no root folder.");
    // A damaged profile may lack folders; add them behind what is there so nothing moves.
    EnsureElementChildren(root, 2);
    // The second folder of the root holds the two lists, hence two children are ensured on both
    // levels.
    pugi::xml_node lists = ElementAt(root, 1);
    EnsureElementChildren(lists, 2);
    return lists;
}

void GameLists::AddMyGame(const std::string& location, bool notify) {
    pugi::xml_node list = MyGames();
    if (FindGameListEntry(list, location)) {
        if (notify) view_.ShowMessageBox("您已经收藏了该游戏，请不要重复收藏！", kCaptionHint, MessageButtons::Ok);
        return;
    }
    const std::string caption = CaptionFromLocation(location);
    pugi::xml_node entry = AppendGameListEntry(list, location, caption);
    view_.OnMyGameAdded(entry);
    store_.SaveProfile();
    if (notify) view_.ShowMessageBox("收藏 " + caption + " 成功!", kCaptionHint, MessageButtons::Ok);
}

void GameLists::AddRecentGame(const std::string& location) {
    pugi::xml_node list = RecentGames();
    if (pugi::xml_node old = FindGameListEntry(list, location)) {
        // Copied before the removal, since the old node cannot be read afterwards.
        const std::string caption = GameListEntryCaption(old);
        RemoveSubtree(old);
        PrependGameListEntry(list, location, caption);
    } else {
        PrependGameListEntry(list, location, CaptionFromLocation(location));
        // With a limit of 10, an eleventh entry sits at index 10 and is the oldest.
        if (ElementCount(list) > kRecentLimit) RemoveSubtree(ElementAt(list, kRecentLimit));
    }
    view_.OnRecentListChanged();
}

void GameLists::RemoveListEntry(pugi::xml_node entry) {
    if (!entry || !entry.parent()) return;
    // Told before the removal, while the view can still read the node.
    view_.OnListEntryRemoved(entry);
    RemoveSubtree(entry);
    store_.SaveProfile();
}

}  // namespace xyf
