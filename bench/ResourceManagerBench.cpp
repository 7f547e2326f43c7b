// Resource manager costs with 10,000 entries: a lookup by name, filling the
// sorted array, and one sweep step (a second of real time) that only looks
// at entries in use or unloads the headers of entries nobody uses.
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t ENTRIES = 10'000;

// A kind without files, so entries load from memory without packages.
constexpr ResourceTypeDescriptor BENCH_TYPE{"bench data", "bench", "", "", "", "", ""};

class BenchData final : public RawResourceData<BenchData> {};
using BenchManager = KvResourceManager<BenchData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE>;

class BenchOwner final : public ResourceOwner {
public:
    const char* resourceOwnerName() const override { return "owner"; }
};

struct ManagerBenchGame {
    PathTable paths;
    ResourceDB database{paths};
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{database, loadingLock, clocks};
};

std::vector<std::string> shuffledNames()
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < ENTRIES; ++i)
        names.push_back("scene_object_" + std::to_string(i * 7919 % 100'003));
    std::shuffle(names.begin(), names.end(), std::mt19937(42));
    return names;
}

void BM_ResourceLookup(benchmark::State& state)
{
    ManagerBenchGame game;
    BenchManager manager(game.context, BENCH_TYPE);
    const std::vector<std::string> names = shuffledNames();
    for (const std::string& name : names)
        manager.findOrCreate(name, false);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.find(names[next]));
        next = (next + 1) % names.size();
    }
}
BENCHMARK(BM_ResourceLookup);

void BM_ResourceFill(benchmark::State& state)
{
    ManagerBenchGame game;
    const std::vector<std::string> names = shuffledNames();
    for (auto _ : state) {
        BenchManager manager(game.context, BENCH_TYPE);
        for (const std::string& name : names)
            benchmark::DoNotOptimize(manager.findOrCreate(name, false));
    }
    state.SetItemsProcessed(state.iterations() * ENTRIES);
}
BENCHMARK(BM_ResourceFill)->Unit(benchmark::kMillisecond);

// Every entry in use: the sweep looks at 50 entries and unloads none.
void BM_ResourceSweepInUse(benchmark::State& state)
{
    ManagerBenchGame game;
    BenchManager manager(game.context, BENCH_TYPE);
    std::vector<BenchOwner> owners(ENTRIES);
    const std::vector<std::string> names = shuffledNames();
    for (int32_t i = 0; i < ENTRIES; ++i)
        manager.findOrCreate(names[static_cast<size_t>(i)], false)->push(owners[static_cast<size_t>(i)]);
    game.clocks.real.delta = 1.0;
    for (auto _ : state)
        manager.sweep();
    for (int32_t i = 0; i < ENTRIES; ++i)
        manager.entryAt(i).pop(*manager.entryAt(i).owners()[0]);
}
BENCHMARK(BM_ResourceSweepInUse);

// Nobody uses the entries: each sweep unloads the 50 headers it visits,
// which are loaded again (untimed) before the next sweep.
void BM_ResourceSweepUnload(benchmark::State& state)
{
    ManagerBenchGame game;
    BenchManager manager(game.context, BENCH_TYPE);
    for (const std::string& name : shuffledNames())
        manager.findOrCreate(name, false);
    const std::string header(256, 'h');
    game.clocks.real.delta = 1.0;
    for (auto _ : state) {
        state.PauseTiming();
        const int32_t first = manager.sweepCursor();
        for (int32_t i = 0; i < BenchManager::MAX_SWEEP_VISITS; ++i) {
            MemoryStream stream;
            // The tests check these results; the benchmark only times the calls.
            (void)stream.write(header.data(), static_cast<int32_t>(header.size()));
            stream.setPosition(0);
            (void)manager.entryAt((first + i) % manager.count()).slot().loadHeader(&stream);
        }
        state.ResumeTiming();
        manager.sweep();
    }
}
BENCHMARK(BM_ResourceSweepUnload);

} // namespace
} // namespace kv
