// The texture manager's per-frame and per-lookup costs over 10,000 handlers:
// finding a registered name (a binary search of the sorted list) and one
// scan of the texture cache (at most 50 handlers, whatever the list holds).
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "render/resource/texture/TextureManager.h"
#include "render/resource/texture/TextureRef.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t HANDLER_COUNT = 10'000;

std::string textureName(int32_t index)
{
    return "texture_" + std::to_string(index * 7919 % 100'000);
}

// A manager without a device or packages, its handlers registered by name.
struct ManyTextures {
    ManyTextures() : database(paths), context{database, loadingLock, clocks}, textures(context, 15.0)
    {
        for (int32_t i = 0; i < HANDLER_COUNT; ++i)
            names.push_back(textureName(i));
        for (const std::string& name : names)
            (void)textures.find(name, TEXTURE_FIND_PACKED);
        std::shuffle(names.begin(), names.end(), std::mt19937(7));
    }

    ScopedLogger log;
    PathTable paths;
    ResourceDB database;
    SpinLock loadingLock {5};
    TimeCore clocks;
    ResourceContext context;
    TextureManager textures;
    std::vector<std::string> names;
};

void BM_FindAmongTenThousandHandlers(benchmark::State& state)
{
    ManyTextures many;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(many.textures.find(many.names[next], TEXTURE_FIND_AUTOMATIC));
        next = (next + 1) % many.names.size();
    }
}
BENCHMARK(BM_FindAmongTenThousandHandlers);

void BM_OneCacheScanOfTenThousandHandlers(benchmark::State& state)
{
    ManyTextures many;
    // Every handler referenced, with the cache on: the scan's busiest path
    // short of unloading.
    (void)many.textures.loadReferenced(false, false);
    many.textures.setCachingEnabled(true);
    auto references = std::make_unique<std::array<TextureRef, HANDLER_COUNT>>();
    for (int32_t i = 0; i < HANDLER_COUNT; ++i) {
        TextureRef& reference = (*references)[static_cast<size_t>(i)];
        reference.setup(many.names[static_cast<size_t>(i)], TextureRef::KIND_2D, 1, 1, 0);
        (void)many.textures.attachByName(reference, 0, reference.name(), 0);
    }
    CurrentTime frame;
    frame.real.delta = 1.0;
    for (auto _ : state) {
        frame.real.time += 1.0;
        benchmark::DoNotOptimize(many.textures.updateCache(frame));
    }
    for (TextureRef& reference : *references)
        reference.release(false);
}
BENCHMARK(BM_OneCacheScanOfTenThousandHandlers);

} // namespace
} // namespace kv
