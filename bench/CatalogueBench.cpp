// Catalogue load of 100 000 games in nested folders against pugixml parsing the same text alone,
// and a lookup of a game five levels deep.
#include "BenchCatalogue.h"
#include "catalogue/Catalogue.h"
#include "platform/FileIo.h"
#include "profiles/Scrambler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Fixture {
    Fixture() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "xyf-bench-XXXXXX").string();
        // mkdtemp fills in the X's inside tmpl and returns a pointer to it, which folder copies.
        // The slash is needed because file names are appended directly.
        folder = mkdtemp(tmpl.data());
        folder += "/";
        text = xyf::bench::NestedCatalogueText();
        // The file holds the scrambled form, while text stays plain for the run that parses with
        // pugixml alone.
        xyf::WriteFileAtomic(folder + "games.xml", xyf::Scramble(text));
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::string text;
};

// Built on first use and shared by the three benchmarks, so the catalogue is generated and written
// once; the folder is removed at program exit.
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
        // parse_declaration keeps the XML declaration as the first node, so its next sibling is
        // the games root and that one's first child is the first folder.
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
    // Checked once outside the timing, so that a failed lookup is not reported as a quick one.
    if (!cat.FindCatalogueNode(location)) state.SkipWithError("game not found");
    for (auto _ : state) benchmark::DoNotOptimize(cat.FindCatalogueNode(location));
}
BENCHMARK(BM_FindGameFiveLevelsDeep);

}  // namespace
