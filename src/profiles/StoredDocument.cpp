#include "profiles/StoredDocument.h"

#include "profiles/Scrambler.h"

namespace xyf {

namespace {
// Same reading rules as XmlDocument::LoadFromText: the declaration is kept as node 0.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration;
// The parser accepts some texts that are not well-formed at the top level (two root elements, a
// declaration after the root, character data beside the root); such a file is as damaged as any
// other that does not parse. Allowed: an optional declaration first, then one element.
bool WellFormedTopLevel(const pugi::xml_document& doc) {
    pugi::xml_node n = doc.first_child();
    if (n && n.type() == pugi::node_declaration) n = n.next_sibling();
    std::size_t elements = 0;
    for (; n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) return false;
        ++elements;
    }
    return elements == 1;
}

}  // namespace

std::string ScrambledText(const XmlDocument& doc) {
    std::string text = doc.XmlText();
    ScrambleInPlace(text);
    return text;
}

bool LoadScrambled(XmlDocument& doc, std::string bytes, DocumentBuffer& keep) {
    // Own the bytes on the heap first: moving a short string later would move its characters.
    auto buffer = std::make_unique<std::string>(std::move(bytes));
    ScrambleInPlace(*buffer);
    pugi::xml_parse_result r =
        doc.Doc().load_buffer_inplace(buffer->data(), buffer->size(), kParseFlags, pugi::encoding_utf8);
    if (!r || !WellFormedTopLevel(doc.Doc())) {
        doc.Reset();
        keep.reset();
        return false;
    }
    keep = std::move(buffer);
    return true;
}

void RemoveSubtree(pugi::xml_node node) {
    if (!node || !node.parent()) return;
    // Post-order walk that only ever removes leaves.
    pugi::xml_node cur = node;
    for (;;) {
        if (pugi::xml_node child = cur.first_child()) {
            cur = child;
            continue;
        }
        pugi::xml_node parent = cur.parent();
        const bool done = cur == node;
        parent.remove_child(cur);
        if (done) break;
        cur = parent;
    }
}

}  // namespace xyf
