#pragma once
#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace xyf {

// An XML document as the program uses it: top-level node 0 is the declaration, node 1 the root
// element. Elements are plain pugi::xml_node handles; the helpers below index element children
// only, so stray text or comments never shift a position.
class XmlDocument {
public:
    XmlDocument();  // empty: only the declaration, version "1.0"
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Back to a lone declaration.
    void Reset();

    // Replaces the whole content. On text that is not well-formed the document is reset and
    // false is returned.
    bool LoadFromText(std::string_view text);

    // Declaration followed by the elements, lines separated by CR LF.
    std::string XmlText() const;

    std::size_t TopLevelCount() const;
    pugi::xml_node TopLevel(std::size_t index) const;  // null handle when out of range
    pugi::xml_node Root() const { return TopLevel(1); }  // null when fewer than two nodes

    // Removes every top-level node after the declaration.
    void RemoveRoot();
    // Appends a root element (after the declaration) and returns it.
    pugi::xml_node AppendRoot(const char* name);

    pugi::xml_document& Doc() { return doc_; }
    const pugi::xml_document& Doc() const { return doc_; }

private:
    pugi::xml_document doc_;
};

// Element children of a node, by position.
std::size_t ElementCount(pugi::xml_node node);
pugi::xml_node ElementAt(pugi::xml_node node, std::size_t index);  // null when out of range

// Attribute helpers: test and read as the program reads them (missing reads as empty).
inline bool HasAttr(pugi::xml_node n, const char* name) { return !n.attribute(name).empty(); }
inline std::string Attr(pugi::xml_node n, const char* name) { return n.attribute(name).value(); }
void SetAttr(pugi::xml_node n, const char* name, const std::string& value);
inline void RemoveAttr(pugi::xml_node n, const char* name) { n.remove_attribute(name); }

}  // namespace xyf
