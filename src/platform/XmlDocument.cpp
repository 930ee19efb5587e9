#include "platform/XmlDocument.h"

#include <algorithm>
#include <cstring>

namespace xyf {

namespace {

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration;

// Turns the writer's LF line ends into CR LF. Attribute values never carry a raw line break:
// the writer escapes them as character references.
class CrLfWriter : public pugi::xml_writer {
public:
    explicit CrLfWriter(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override {
        const char* p = static_cast<const char*>(data);
        const char* end = p + size;
        while (p < end) {
            const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!nl) {
                out_.append(p, end);
                break;
            }
            out_.append(p, nl);
            out_.append("\r\n");
            p = nl + 1;
        }
    }

private:
    std::string& out_;
};

constexpr std::size_t kMaxIndentDepth = 64;

std::size_t MaxDepth(const pugi::xml_document& doc) {
    std::size_t depth = 0, deepest = 0;
    pugi::xml_node n = doc.first_child();
    while (n) {
        deepest = std::max(deepest, depth);
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            if (!n || n == doc) return deepest;
            --depth;
        }
        n = n.next_sibling();
    }
    return deepest;
}

}  // namespace

XmlDocument::XmlDocument() { Reset(); }

void XmlDocument::Reset() {
    doc_.reset();
    pugi::xml_node decl = doc_.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
}

bool XmlDocument::LoadFromText(std::string_view text) {
    pugi::xml_parse_result r = doc_.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
    if (!r) {
        Reset();
        return false;
    }
    return true;
}

std::string XmlDocument::XmlText() const {
    std::string out;
    CrLfWriter w(out);
    // The declaration is a node of its own; keep the writer from adding a second one.
    // Indentation grows with depth times size; a hostile, very deep document is written
    // unindented so its text stays linear in its size.
    unsigned flags = pugi::format_no_declaration;
    flags |= MaxDepth(doc_) <= kMaxIndentDepth ? pugi::format_indent : pugi::format_raw;
    doc_.save(w, "\t", flags, pugi::encoding_utf8);
    if (flags & pugi::format_raw) {
        // Raw output puts no break after the declaration and the root; keep one line each.
        std::string lined;
        lined.reserve(out.size() + 4);
        pugi::xml_node decl = doc_.first_child();
        if (decl && decl.type() == pugi::node_declaration) {
            std::size_t end = out.find("?>");
            if (end != std::string::npos) {
                lined.append(out, 0, end + 2);
                lined.append("\r\n");
                lined.append(out, end + 2);
                out.swap(lined);
            }
        }
        out.append("\r\n");
    }
    return out;
}

std::size_t XmlDocument::TopLevelCount() const {
    std::size_t n = 0;
    for (pugi::xml_node c = doc_.first_child(); c; c = c.next_sibling()) ++n;
    return n;
}

pugi::xml_node XmlDocument::TopLevel(std::size_t index) const {
    pugi::xml_node c = doc_.first_child();
    for (std::size_t i = 0; c && i < index; ++i) c = c.next_sibling();
    return c;
}

void XmlDocument::RemoveRoot() {
    pugi::xml_node first = doc_.first_child();
    while (first && first.next_sibling()) doc_.remove_child(first.next_sibling());
}

pugi::xml_node XmlDocument::AppendRoot(const char* name) { return doc_.append_child(name); }

std::size_t ElementCount(pugi::xml_node node) {
    std::size_t n = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ++n;
    return n;
}

pugi::xml_node ElementAt(pugi::xml_node node, std::size_t index) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (index == 0) return c;
        --index;
    }
    return {};
}

void SetAttr(pugi::xml_node n, const char* name, const std::string& value) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) a = n.append_attribute(name);
    a.set_value(value.c_str());
}

}  // namespace xyf
