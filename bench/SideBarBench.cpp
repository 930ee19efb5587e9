// The side bar's game tree over 100 000 games, nested (10 levels of folders, 10 games each) and
// flat (all games at the top level), against pugixml parsing the same bytes: top-level fill,
// first search (fills every level), repeated search, rebuild after a catalogue refresh. Hot-row
// lookup and the paint slice are measured at several sizes to show they do not grow with it.
#include "BenchCatalogue.h"
#include "catalogue/GameSearch.h"
#include "catalogue/GameTree.h"
#include "catalogue/TreeHotTracker.h"
#include "catalogue/TreeViewport.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

namespace {

using xyf::GameSearch;
using xyf::GameTree;

constexpr int kGames = 100000;
constexpr const char* kLastGame = "游戏99999";

// Arg 0: nested 100 000; otherwise flat with that many games.
struct Parsed {
    explicit Parsed(int arg) {
        text = arg == 0 ? xyf::bench::NestedCatalogueText() : xyf::bench::FlatCatalogueText(arg);
        if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration,
                             pugi::encoding_utf8))
            std::abort();
        lists = profile.append_child("folder");
        lists.append_child("folder");
        lists.append_child("folder");
    }
    pugi::xml_node Root() const { return doc.first_child().next_sibling(); }
    void Load(GameTree& tree) const { tree.Load(lists.last_child(), lists.first_child(), Root()); }

    std::string text;
    pugi::xml_document doc;
    pugi::xml_document profile;
    pugi::xml_node lists;
};

const Parsed& Shared(int arg) {
    static std::map<int, std::unique_ptr<Parsed>> cache;
    auto& slot = cache[arg];
    if (!slot) slot = std::make_unique<Parsed>(arg);
    return *slot;
}

void Label(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "nested" : "flat"); }

void BM_ParseSameBytes(benchmark::State& state) {
    const Parsed& p = Shared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(p.text.data(), p.text.size(), pugi::parse_default | pugi::parse_declaration,
                        pugi::encoding_utf8);
        benchmark::DoNotOptimize(doc.first_child().next_sibling().first_child());
    }
    Label(state);
}
BENCHMARK(BM_ParseSameBytes)->Arg(0)->Arg(kGames)->Unit(benchmark::kMillisecond);

void BM_TopLevelFill(benchmark::State& state) {
    const Parsed& p = Shared(static_cast<int>(state.range(0)));
    GameTree tree;
    for (auto _ : state) {
        p.Load(tree);
        benchmark::DoNotOptimize(tree.VisibleCount());
    }
    Label(state);
}
BENCHMARK(BM_TopLevelFill)->Arg(0)->Arg(kGames)->Unit(benchmark::kMillisecond);

void BM_FirstSearch(benchmark::State& state) {
    const Parsed& p = Shared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        GameTree tree;  // a fresh tree each time, its construction and release included
        p.Load(tree);
        if (GameSearch::Search(tree, kLastGame) != 1) state.SkipWithError("no match");
    }
    Label(state);
}
BENCHMARK(BM_FirstSearch)->Arg(0)->Arg(kGames)->Unit(benchmark::kMillisecond);

void BM_RepeatedSearch(benchmark::State& state) {
    const Parsed& p = Shared(static_cast<int>(state.range(0)));
    GameTree tree;
    p.Load(tree);
    GameSearch::Search(tree, kLastGame);
    for (auto _ : state)
        if (GameSearch::Search(tree, kLastGame) != 1) state.SkipWithError("no match");
    Label(state);
}
BENCHMARK(BM_RepeatedSearch)->Arg(0)->Arg(kGames)->Unit(benchmark::kMillisecond);

// A refresh empties a fully loaded tree and builds it again from the new catalogue.
void BM_RebuildAfterRefresh(benchmark::State& state) {
    const Parsed& p = Shared(static_cast<int>(state.range(0)));
    GameTree tree;
    for (auto _ : state) {
        state.PauseTiming();
        p.Load(tree);
        GameSearch::Search(tree, kLastGame);
        state.ResumeTiming();
        p.Load(tree);
        benchmark::DoNotOptimize(tree.VisibleCount());
    }
    Label(state);
}
BENCHMARK(BM_RebuildAfterRefresh)->Arg(0)->Arg(kGames)->Unit(benchmark::kMillisecond);

// Every row visible (flat), the pointer moving down the tree: one lookup per move.
void BM_HotRowLookup(benchmark::State& state) {
    const Parsed& p = Shared(static_cast<int>(state.range(0)));
    GameTree tree;
    p.Load(tree);
    xyf::TreeHotTracker hot;
    xyf::TreeViewport view{20, static_cast<int>(state.range(0)) * 10, 600};
    int y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hot.Move(tree, view, y));
        benchmark::DoNotOptimize(hot.HotButton(tree, view, 220, 20));
        y = (y + 7) % 600;
    }
}
BENCHMARK(BM_HotRowLookup)->Arg(1000)->Arg(10000)->Arg(kGames);

// The rows a paint touches: the slice of a 600-pixel view, scrolled to the middle.
void BM_PaintVisibleSlice(benchmark::State& state) {
    const Parsed& p = Shared(static_cast<int>(state.range(0)));
    GameTree tree;
    p.Load(tree);
    xyf::TreeViewport view{20, static_cast<int>(state.range(0)) * 10, 600};
    for (auto _ : state) {
        const xyf::TreeViewport::Slice s = view.PaintSlice(tree);
        for (std::size_t i = s.first; i < s.last; ++i) benchmark::DoNotOptimize(tree.VisibleAt(i));
    }
}
BENCHMARK(BM_PaintVisibleSlice)->Arg(1000)->Arg(10000)->Arg(kGames);

}  // namespace
