#pragma once
#include <string>
#include <string_view>

namespace xyf {

class Catalogue;

// The game a save prompt names: the caption of the catalogue's game at `location`, else the
// last part of the location's caption path, else the location itself (a direct address).
std::string PromptGameName(const Catalogue& catalogue, std::string_view location);

}  // namespace xyf
