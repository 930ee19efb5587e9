#pragma once
#include "platform/XmlDocument.h"
#include "profiles/GameLocation.h"
#include "profiles/StoredDocument.h"

#include <string>
#include <string_view>

namespace xyf {

// The game catalogue: games.xml beside the executable, scrambled. Below the root, an element
// named "folder" is a folder and any other element is a game. Tree nodes elsewhere keep
// handles into this document, so it is only ever replaced as a whole.
class Catalogue {
public:
    explicit Catalogue(std::string programFolder);

    std::string FilePath() const;  // <program>/games.xml

    // No file: the catalogue keeps what it holds. A file that does not parse leaves the
    // catalogue empty, without a message. Throws Error "Cannot open file ..." when the file
    // exists but cannot be read.
    void LoadCatalogue();
    // The parse step of LoadCatalogue, on the file's bytes as stored; false when they do not parse.
    bool LoadCatalogueBytes(std::string stored);

    const XmlDocument& Document() const { return doc_; }
    pugi::xml_node Root() const { return doc_.Root(); }
    std::string Version() const { return Attr(Root(), "version"); }

    // The node a game location names, or null: a direct address, a path that no longer
    // resolves, or a catalogue without root.
    pugi::xml_node FindCatalogueNode(std::string_view location) const;

private:
    std::string folder_;
    XmlDocument doc_;
    DocumentBuffer buffer_;
};

inline constexpr const char* kUntitledCaption = "无标题";

// A node's game location: its "location" attribute, else its caption path ("F\G\"), built from
// the captions of the node and its ancestors below the root; nodes without caption add nothing.
std::string GameLocation(pugi::xml_node node);

// First child whose caption equals the text byte for byte; children without caption are skipped.
pugi::xml_node FindChildByCaption(pugi::xml_node node, std::string_view text);

// What the tree shows for a node: its caption, or "无标题".
std::string DisplayCaption(pugi::xml_node node);

inline bool IsFolder(pugi::xml_node node) {
    return node.type() == pugi::node_element && std::string_view(node.name()) == "folder";
}

}  // namespace xyf
