#pragma once
#include "catalogue/GameTree.h"

#include <cstddef>
#include <string_view>

namespace xyf {

// The side bar's search over the game tree.
class GameSearch {
public:
    // Byte-for-byte, case-sensitive substring; an empty text is contained in nothing.
    static bool Contains(std::string_view caption, std::string_view text) {
        return !text.empty() && caption.find(text) != std::string_view::npos;
    }

    // Clears the selection, walks every row in tree order (rows added on the way included) with
    // ExpandIfChildMatches, then selects every visible row whose caption contains the text.
    // Returns the number of rows selected; 0 means "no match" for the caller's message.
    static std::size_t Search(GameTree& tree, std::string_view text);

    // Fills an unexpanded row's level when needed; at the first child that matches, expands the
    // row and every collapsed row above it, so a match any depth down ends up visible.
    static void ExpandIfChildMatches(GameTree& tree, RowId id, std::string_view text);
};

}  // namespace xyf
