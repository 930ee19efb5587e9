#pragma once
#include <string>
#include <string_view>

namespace xyf {

// The built-in key of every scrambled file (profiles, games.xml, account files). Changing it
// makes every existing file unreadable.
inline constexpr std::string_view kBuiltInScrambleKey = "XingYouFang.Nibble.Key1";
static_assert(kBuiltInScrambleKey.size() == 23);

// XORs the low four bits of each byte with the low four bits of the cycling key; the high
// four bits stay. Its own inverse. An empty key selects the built-in one.
std::string Scramble(std::string_view data, std::string_view key = {});
void ScrambleInPlace(std::string& data, std::string_view key = {});

}  // namespace xyf
