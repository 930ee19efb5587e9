#include "profiles/GameLists.h"

#include "profiles/GameLocation.h"
#include "platform/Error.h"

#include <string_view>

namespace xyf {

namespace {

pugi::xml_node FindByLocation(pugi::xml_node list, std::string_view location) {
    for (pugi::xml_node e = list.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        pugi::xml_attribute loc = e.attribute("location");
        if (loc && loc.value() == location) return e;
    }
    return {};
}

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
    pugi::xml_node lists = ElementAt(root, 1);
    EnsureElementChildren(lists, 2);
    return lists;
}

void GameLists::AddMyGame(const std::string& location, bool notify) {
    pugi::xml_node list = MyGames();
    if (FindByLocation(list, location)) {
        if (notify) view_.ShowMessageBox("您已经收藏了该游戏，请不要重复收藏！", kCaptionHint, MessageButtons::Ok);
        return;
    }
    const std::string caption = CaptionFromLocation(location);
    pugi::xml_node entry = list.append_child("item");
    SetAttr(entry, "location", location);
    SetAttr(entry, "caption", caption);
    view_.OnMyGameAdded(entry);
    store_.SaveProfile();
    if (notify) view_.ShowMessageBox("收藏 " + caption + " 成功!", kCaptionHint, MessageButtons::Ok);
}

void GameLists::AddRecentGame(const std::string& location) {
    pugi::xml_node list = RecentGames();
    pugi::xml_node entry;
    std::string caption;
    if (pugi::xml_node old = FindByLocation(list, location)) {
        caption = Attr(old, "caption");
        RemoveSubtree(old);
        entry = list.prepend_child("item");
    } else {
        entry = list.prepend_child("item");
        caption = CaptionFromLocation(location);
        if (ElementCount(list) > kRecentLimit) RemoveSubtree(ElementAt(list, kRecentLimit));
    }
    SetAttr(entry, "location", location);
    SetAttr(entry, "caption", caption);
    view_.OnRecentListChanged();
}

void GameLists::RemoveListEntry(pugi::xml_node entry) {
    if (!entry || !entry.parent()) return;
    view_.OnListEntryRemoved(entry);
    RemoveSubtree(entry);
    store_.SaveProfile();
}

}  // namespace xyf
