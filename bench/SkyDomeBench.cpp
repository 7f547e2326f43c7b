// Building the sky dome's vertices, once at start: the default shape and
// one near the most vertices its 16-bit indices allow.
#include "render/pass/sky/SkyDome.h"

#include <benchmark/benchmark.h>

namespace kv {
namespace {

void BM_SkyDomeBuild(benchmark::State& state)
{
    SkyDome dome;
    SkySettings settings;
    settings.wSegments = static_cast<int32_t>(state.range(0));
    settings.hSegments = static_cast<int32_t>(state.range(1));
    dome.setSettings(settings);
    for (auto _ : state) {
        benchmark::DoNotOptimize(dome.build());
        benchmark::DoNotOptimize(dome.stream().data());
    }
    state.SetItemsProcessed(state.iterations() * dome.vertexCount());
}
BENCHMARK(BM_SkyDomeBuild)->Args({20, 30})->Args({256, 255});

} // namespace
} // namespace kv
