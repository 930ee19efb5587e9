// Catalogue load of 100 000 games in nested folders against pugixml parsing the same text alone,
// and a lookup of a game five levels deep.
#include "catalogue/Catalogue.h"
#include "platform/FileIo.h"
#include "profiles/Scrambler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// 10 x 10 x 10 x 10 folders with 10 games each; every tenth game has a direct location.
std::string CatalogueText() {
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
                    for (int g = 0; g < 10; ++g, ++game) {
                        const std::string n = std::to_string(game);
                        s += "<item caption=\"游戏" + n + "\" url=\"http://games.example/g/" + n +
                             "/login\" check=\"code\" infoUrl=\"http://games.example/info/" + n + "\"";
                        if (g == 0) s += " location=\"http://games.example/direct/" + n + "\"";
                        s += "/>\r\n";
                    }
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

struct Fixture {
    Fixture() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "xyf-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        folder += "/";
        text = CatalogueText();
        xyf::WriteFileAtomic(folder + "games.xml", xyf::Scramble(text));
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::string text;
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_CatalogueLoad(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        xyf::Catalogue cat(f.folder);
        cat.LoadCatalogue();
        benchmark::DoNotOptimize(cat.Root().first_child());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

void BM_PugixmlParseAlone(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(f.text.data(), f.text.size(), pugi::parse_default | pugi::parse_declaration,
                        pugi::encoding_utf8);
        benchmark::DoNotOptimize(doc.first_child().next_sibling().first_child());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}
BENCHMARK(BM_PugixmlParseAlone)->Unit(benchmark::kMillisecond);

void BM_FindGameFiveLevelsDeep(benchmark::State& state) {
    Fixture& f = Shared();
    xyf::Catalogue cat(f.folder);
    cat.LoadCatalogue();
    // The last game of the last folder: the slowest caption path to follow.
    const std::string location = "分类9\\子类9\\系列9\\区9\\游戏99999\\";
    if (!cat.FindCatalogueNode(location)) state.SkipWithError("game not found");
    for (auto _ : state) benchmark::DoNotOptimize(cat.FindCatalogueNode(location));
}
BENCHMARK(BM_FindGameFiveLevelsDeep);

}  // namespace
