#pragma once
#include "platform/XmlDocument.h"

#include <memory>
#include <string>

namespace xyf {

// Profiles, account files and games.xml share one stored form: the document's XML text passed
// whole through the scrambler with the built-in key, no header, no checksum.
std::string ScrambledText(const XmlDocument& doc);

// The text a document was parsed from in place; the document's names and values point into it,
// so it lives exactly as long as that content.
using DocumentBuffer = std::unique_ptr<std::string>;

// Unscrambles `bytes` and parses them into `doc` without copying the text again (catalogues run
// to many megabytes). On success `keep` owns the text. On text that does not parse, or whose
// top level is not an optional declaration followed by one element, `doc` is
// left with its lone declaration, `keep` is released and false is returned.
bool LoadScrambled(XmlDocument& doc, std::string bytes, DocumentBuffer& keep);

// Deletes a node with everything below it without recursing per level: removing a subtree the
// ordinary way recurses once per level and a hostile file can nest a hundred thousand deep.
void RemoveSubtree(pugi::xml_node node);

}  // namespace xyf
