// The catalogue reader: load, then resolve every node's game location back through the lookup.
// The input is the plain text, scrambled before loading (see ProfileFuzz.cpp).
#include "catalogue/Catalogue.h"
#include "profiles/Scrambler.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    xyf::Catalogue cat("/nonexistent-fuzz-folder");
    cat.LoadCatalogueBytes(xyf::Scramble(input));
    // The first line of the input also serves as a location to look up.
    const std::string_view firstLine = input.substr(0, input.find('\n'));
    cat.FindCatalogueNode(firstLine);
    xyf::CaptionFromLocation(firstLine);

    // Every node below the root, in document order, without recursion; bounded so deep inputs
    // stay linear.
    pugi::xml_node root = cat.Root();
    std::size_t visited = 0;
    for (pugi::xml_node n = root.first_child(); n && visited < 4096; ++visited) {
        const std::string location = xyf::GameLocation(n);
        pugi::xml_node found = cat.FindCatalogueNode(location);
        // The lookup only follows captions, so the node it finds has a caption path that is a
        // prefix of the location (all of it unless a last lone byte was left over).
        if (found && !found.attribute("location") && !location.starts_with(xyf::GameLocation(found)))
            __builtin_trap();
        xyf::DisplayCaption(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    return 0;
}
