// The scrambler against memcpy of the same bytes, and saving a profile of 10 000 accounts.
#include "profiles/ProfileStore.h"
#include "profiles/Scrambler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace {

// The fixed seed gives the same bytes in each run, so the scrambler and memcpy work on equal
// input.
std::string RandomBytes(std::size_t n) {
    std::mt19937 rng(1);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

void BM_Memcpy(benchmark::State& state) {
    const std::string src = RandomBytes(static_cast<std::size_t>(state.range(0)));
    std::string dst(src.size(), '\0');
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        // Together with ClobberMemory this makes the compiler treat the copied bytes as used;
        // otherwise it could drop the memcpy altogether.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Memcpy)->Arg(1 << 20);

void BM_ScrambleInPlace(benchmark::State& state) {
    std::string data = RandomBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // There is no fresh copy per pass: each one works on the output of the pass before, so no
        // copying enters the figure.
        xyf::ScrambleInPlace(data);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScrambleInPlace)->Arg(1 << 20);

// The copying form: a new string plus the XOR.
void BM_ScrambleCopy(benchmark::State& state) {
    const std::string data = RandomBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(xyf::Scramble(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScrambleCopy)->Arg(1 << 20);

void BM_SaveProfile10000Accounts(benchmark::State& state) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "xyf-bench-XXXXXX").string();
    const std::string folder = std::string(mkdtemp(tmpl.data())) + "/";
    {
        // The inner scope ends the store before its folder is removed.
        xyf::ProfileStore store(folder);
        store.SetPath(store.NamedProfilePath("bench"));
        pugi::xml_node root = store.EnsureSkeleton();
        // A stored value of the earlier plain form: no hashing in the set-up.
        xyf::SetAttr(root, "password", "plain");
        pugi::xml_node accounts = xyf::ElementAt(root, 0);
        for (int i = 0; i < 10000; ++i) {
            pugi::xml_node e = accounts.append_child("item");
            xyf::SetAttr(e, "location", "分类" + std::to_string(i % 10) + "\\游戏" + std::to_string(i) + "\\");
            xyf::SetAttr(e, "user", "玩家" + std::to_string(i));
            xyf::SetAttr(e, "caption", "帐号" + std::to_string(i));
            xyf::SetAttr(e, "pass", "pw" + std::to_string(i * 7919));
        }
        // The accounts are built once, outside the timing, and the loop changes nothing in them,
        // so each pass saves the same 10 000 items.
        for (auto _ : state) store.SaveProfile();
        // The size is taken from the saved file, so it has to be read after the loop, when at
        // least one save has written it, and before the folder goes. The rate is therefore bytes
        // on disk per second.
        state.SetBytesProcessed(state.iterations() *
                                static_cast<int64_t>(std::filesystem::file_size(store.Path())));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveProfile10000Accounts)->Unit(benchmark::kMillisecond);

}  // namespace
