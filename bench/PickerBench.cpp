// The add-account dialog's game picker over the 100 000-game catalogue (nested and flat): the
// rows taken from the catalogue, and the picker's tree model made from those rows, against
// pugixml parsing the same bytes.
#include "BenchCatalogue.h"
#include "catalogue/GamePickerRows.h"
#include "profiles/Scrambler.h"
#include "shell/accounts/GamePicker.h"

#include <benchmark/benchmark.h>
#include <gtkmm/main.h>

#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kGames = 100000;

// Arg 0: nested 100 000; otherwise flat with that many games.
struct Loaded {
    explicit Loaded(int arg) : catalogue("/nowhere/") {
        text = arg == 0 ? xyf::bench::NestedCatalogueText() : xyf::bench::FlatCatalogueText(arg);
        if (!catalogue.LoadCatalogueBytes(xyf::Scramble(text))) std::abort();
    }
    std::string text;
    xyf::Catalogue catalogue;
};

const Loaded& Shared(int arg) {
    static std::map<int, std::unique_ptr<Loaded>> cache;
    auto& slot = cache[arg];
    if (!slot) slot = std::make_unique<Loaded>(arg);
    return *slot;
}

void Label(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "nested" : "flat"); }

void BM_ParseSameBytes(benchmark::State& state) {
    const Loaded& l = Shared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(l.text.data(), l.text.size(), pugi::parse_default | pugi::parse_declaration,
                        pugi::encoding_utf8);
        benchmark::DoNotOptimize(doc.first_child().next_sibling().first_child());
    }
    Label(state);
}
BENCHMARK(BM_ParseSameBytes)->Arg(0)->Arg(kGames)->Unit(benchmark::kMillisecond);

void BM_PickerRows(benchmark::State& state) {
    const Loaded& l = Shared(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(xyf::GamePickerRows(l.catalogue));
    Label(state);
}
BENCHMARK(BM_PickerRows)->Arg(0)->Arg(kGames)->Unit(benchmark::kMillisecond);

// What one drop-down costs: the rows, then the tree's model made from them.
void BM_PickerFill(benchmark::State& state) {
    Gtk::Main::init_gtkmm_internals();
    const Loaded& l = Shared(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(xyf::GamePicker::Fill(xyf::GamePickerRows(l.catalogue)));
    Label(state);
}
BENCHMARK(BM_PickerFill)->Arg(0)->Arg(kGames)->Unit(benchmark::kMillisecond);

}  // namespace
