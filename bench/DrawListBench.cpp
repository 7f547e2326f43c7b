// One frame's filling of a draw list: 10,000 items put under their keys in
// order of group distance, after the list has been emptied (its entries and
// storage kept, as the render queue keeps them between frames). Arguments:
// the number of distinct keys (materials) the items spread over, and
// whether the items carry distances (models) or leave them 0 (particles,
// scenes: every item goes after the ones before it). The bare reference
// does the same ordering the plain way, appending everything and sorting
// once with std::stable_sort, and the ratio is reported as `x_bare`.
#include "BareReference.h"
#include "render/pass/queue/SortedKeyArray.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace kv {
namespace {

constexpr int32_t INSERT_COUNT = 10000;

struct Insertion {
    int32_t key;
    RenderItem item;
};

std::vector<Insertion> insertions(int32_t keyCount, bool withDistances)
{
    std::mt19937 random(83);
    std::uniform_int_distribution<int32_t> key(0, keyCount - 1);
    std::uniform_real_distribution<float> distance(0.0f, 10000.0f);
    std::vector<Insertion> made;
    made.reserve(INSERT_COUNT);
    for (int32_t i = 0; i < INSERT_COUNT; ++i) {
        Insertion insertion{key(random) * 10, {}};
        insertion.item.modelIndex = i;
        if (withDistances)
            insertion.item.groupDistance = insertion.item.ownDistance = distance(random);
        made.push_back(insertion);
    }
    return made;
}

// Milliseconds one plain pass over the same insertions takes (the mean of a few).
double bareMs(const std::vector<Insertion>& work)
{
    std::vector<Insertion> sorted;
    sorted.reserve(work.size());
    constexpr int32_t ROUNDS = 20;
    const auto begin = std::chrono::steady_clock::now();
    for (int32_t round = 0; round < ROUNDS; ++round) {
        sorted.assign(work.begin(), work.end());
        std::stable_sort(sorted.begin(), sorted.end(), [](const Insertion& a, const Insertion& b) {
            return a.key != b.key ? a.key < b.key : a.item.groupDistance < b.item.groupDistance;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - begin;
    return spent.count() / ROUNDS;
}

void BM_DrawListInsert(benchmark::State& state)
{
    const auto keyCount = static_cast<int32_t>(state.range(0));
    const std::vector<Insertion> work = insertions(keyCount, state.range(1) != 0);
    SortedKeyArray list;
    for (const Insertion& insertion : work)
        list.findOrInsert(insertion.key, insertion.item);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        list.emptyItems();
        for (const Insertion& insertion : work)
            list.findOrInsert(insertion.key, insertion.item);
        benchmark::DoNotOptimize(list.entry(0).items.data());
    }
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - begin;
    state.SetItemsProcessed(state.iterations() * INSERT_COUNT);
    bench::reportBareRatio(state, spent.count() / static_cast<double>(state.iterations()), bareMs(work));
}
BENCHMARK(BM_DrawListInsert)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kv
