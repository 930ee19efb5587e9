/*
 * Reads and changes the zoom entries in the store's profile document. Both directions use the same
 * folder and entry lookup, and levels are clamped when read as well as when kept. A change goes
 * into the document first and the whole profile is saved after it.
 */
#include "profiles/GameZoom.h"

#include "protocol/ZoomLevels.h"

#include <charconv>

namespace xyf {

namespace {

constexpr const char* kZoomFolder = "zoom";
constexpr const char* kEntry = "item";
constexpr const char* kLocation = "location";
constexpr const char* kLevel = "level";

pugi::xml_node ZoomFolder(const XmlDocument& doc) {
    pugi::xml_node root = doc.Root();
    return root.type() == pugi::node_element ? root.child(kZoomFolder) : pugi::xml_node();
}

pugi::xml_node FindEntry(pugi::xml_node folder, const std::string& location) {
    for (pugi::xml_node e : folder.children(kEntry))
        if (Attr(e, kLocation) == location) return e;
    return {};
}

}  // namespace

int GameZoomLevels::Level(const std::string& location) const {
    const std::string text = Attr(FindEntry(ZoomFolder(store_.Document()), location), kLevel);
    int level = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
    // from_chars stops at the first character it cannot use, so the end check is what turns down
    // text such as "90%". A number too large for int also gives the default, not the upper limit.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return kDefaultZoomPercent;
    return ClampZoom(level);
}

void GameZoomLevels::Keep(const std::string& location, int percent) {
    percent = ClampZoom(percent);
    // Keeping the default for a game without an entry ends here, so no folder is created and
    // nothing is written.
    if (Level(location) == percent) return;
    // The two folders come first: a profile that lacks them gets them before this one.
    lists_.EnsureProfileFolders();
    pugi::xml_node root = store_.Document().Root();
    pugi::xml_node folder = root.child(kZoomFolder);
    if (!folder) folder = root.append_child(kZoomFolder);
    pugi::xml_node entry = FindEntry(folder, location);
    if (percent == kDefaultZoomPercent) {
        if (entry) folder.remove_child(entry);
    } else {
        if (!entry) {
            entry = folder.append_child(kEntry);
            SetAttr(entry, kLocation, location);
        }
        SetAttr(entry, kLevel, std::to_string(percent));
    }
    store_.SaveProfile();
}

}  // namespace xyf
