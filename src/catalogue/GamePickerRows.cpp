/*
 * Flattens the catalogue's XML into a list of rows by walking the nodes with a depth counter in
 * place of a stack.
 */
#include "catalogue/GamePickerRows.h"

namespace xyf {

std::vector<GamePickerRow> GamePickerRows(const Catalogue& catalogue) {
    std::vector<GamePickerRow> rows;
    const pugi::xml_node root = catalogue.Root();
    if (!root) return rows;
    pugi::xml_node node = root.first_child();
    int depth = 0;
    while (node) {
        if (node.type() == pugi::node_element) {
            const bool folder = IsFolder(node);
            rows.push_back({depth, folder, DisplayCaption(node), folder ? std::string() : GameLocation(node)});
            // Text or comment children are entered too; they add no row, and the climb below
            // undoes their depth step.
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                ++depth;
                continue;
            }
        }
        // Next sibling, else the next sibling of the nearest ancestor that has one.
        while (!node.next_sibling() && depth > 0) {
            // Stopping at depth 0 keeps the climb below the root.
            node = node.parent();
            --depth;
        }
        node = node.next_sibling();
    }
    return rows;
}

}  // namespace xyf
