/*
 * Builds catalogue XML in memory, as text with CRLF line ends, so the benchmarks need no sample
 * file. Both generators take their game elements from the same helper and number the games from 0,
 * so a nested and a flat catalogue of 100 000 games hold identical elements and differ only in the
 * folders around them.
 */
#pragma once
// Generated catalogues for the benchmarks.
#include <string>

namespace xyf::bench {

inline std::string GameElement(int game, bool direct) {
    const std::string n = std::to_string(game);
    std::string s = "<item caption=\"游戏" + n + "\" url=\"http://games.example/g/" + n +
                    "/login\" check=\"code\" infoUrl=\"http://games.example/info/" + n + "\"";
    if (direct) s += " location=\"http://games.example/direct/" + n + "\"";
    return s + "/>\r\n";
}

// 10 x 10 x 10 x 10 folders with 10 games each (100 000 games); every tenth game has a direct
// location.
inline std::string NestedCatalogueText() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<games version=\"2024.12\">\r\n";
    int game = 0;
    for (int a = 0; a < 10; ++a) {
        s += "<folder caption=\"分类" + std::to_string(a) + "\">\r\n";
        for (int b = 0; b < 10; ++b) {
            s += "<folder caption=\"子类" + std::to_string(b) + "\">\r\n";
            for (int c = 0; c < 10; ++c) {
                s += "<folder caption=\"系列" + std::to_string(c) + "\">\r\n";
                for (int d = 0; d < 10; ++d) {
                    s += "<folder caption=\"区" + std::to_string(d) + "\">\r\n";
                    // The game number runs on across folders, so its digits spell the path: a=1,
                    // b=2, c=3, d=4, g=5 gives game 12345.
                    for (int g = 0; g < 10; ++g, ++game) s += GameElement(game, g == 0);
                    s += "</folder>\r\n";
                }
                s += "</folder>\r\n";
            }
            s += "</folder>\r\n";
        }
        s += "</folder>\r\n";
    }
    s += "</games>\r\n";
    return s;
}

// The same games, all directly below the root.
inline std::string FlatCatalogueText(int games) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<games version=\"2024.12\">\r\n";
    // game % 10 == 0 picks the same games as g == 0 does in the nested form.
    for (int game = 0; game < games; ++game) s += GameElement(game, game % 10 == 0);
    s += "</games>\r\n";
    return s;
}

}  // namespace xyf::bench
