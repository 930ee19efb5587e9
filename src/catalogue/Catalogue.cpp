/*
 * Loads the scrambled game catalogue into a document and translates between its nodes and location
 * strings. A location is the chain of captions below the root, each ended by a backslash, so what
 * GameLocation builds from captions is the form FindCatalogueNode walks down.
 */
#include "catalogue/Catalogue.h"

#include "platform/FileIo.h"

#include <vector>

namespace xyf {

Catalogue::Catalogue(std::string programFolder) : folder_(std::move(programFolder)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string Catalogue::FilePath() const { return folder_ + "games.xml"; }

void Catalogue::LoadCatalogue() {
    const std::string path = FilePath();
    // A missing file is no error; the document stays as it was.
    if (!FileExists(path)) return;
    LoadCatalogueBytes(ReadWholeFile(path));
}

bool Catalogue::LoadCatalogueBytes(std::string stored) { return LoadScrambled(doc_, std::move(stored), buffer_); }

pugi::xml_node Catalogue::FindCatalogueNode(std::string_view location) const {
    if (doc_.TopLevelCount() < 2) return {};
    pugi::xml_node node = doc_.Root();
    std::string_view rest = location;
    // A last lone byte is ignored; everything else must be whole "segment\" pieces.
    while (rest.size() >= 2 && node) {
        // "F\G\" steps to F, then to G. "F\GH" finds nothing, as GH has no backslash, while "F\G"
        // stops at F. An empty location gives the root.
        const std::size_t slash = rest.find('\\');
        if (slash == std::string_view::npos) return {};
        node = FindChildByCaption(node, rest.substr(0, slash));
        rest.remove_prefix(slash + 1);
    }
    return node;
}

std::string GameLocation(pugi::xml_node node) {
    // A location attribute wins over the captions, even when it is empty.
    if (pugi::xml_attribute loc = node.attribute("location")) return loc.value();
    // Walk up to the root element, whose own caption never counts. Any document works, so a
    // list entry without location cannot walk off the top.
    std::vector<std::string_view> captions;
    for (pugi::xml_node n = node; n && n.parent() && n.parent().type() != pugi::node_document; n = n.parent()) {
        if (pugi::xml_attribute c = n.attribute("caption")) captions.emplace_back(c.value());
    }
    std::string out;
    // Captions were gathered from the node upwards, so they are joined in reverse.
    for (auto it = captions.rbegin(); it != captions.rend(); ++it) {
        out.append(*it);
        out += '\\';
    }
    return out;
}

// Looks at direct children only; among equal captions the first wins.
pugi::xml_node FindChildByCaption(pugi::xml_node node, std::string_view text) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        pugi::xml_attribute cap = c.attribute("caption");
        if (cap && cap.value() == text) return c;
    }
    return {};
}

std::string DisplayCaption(pugi::xml_node node) {
    pugi::xml_attribute cap = node.attribute("caption");
    return cap ? cap.value() : kUntitledCaption;
}

}  // namespace xyf
