// The fixed cost of a pass into a render target on Mesa's software
// rasterizer: a 1280 x 720 target begun with its clear and ended, nothing
// drawn in between. llvmpipe runs queued work when a frame is presented, so
// each iteration presents; argument 0 measures the present alone.
#include "core/log/Logger.h"
#include "platform/gfx/GfxBackends.h"
#include "render/pass/target/ProcRenderTargets.h"

#include <benchmark/benchmark.h>

namespace kv {
namespace {

using namespace platform;

void BM_RenderTargetPassClearAndEnd(benchmark::State& state)
{
    ScopedLogger log;
    std::unique_ptr<GfxSystem> system = openHeadlessGfx();
    std::unique_ptr<GfxDevice> device;
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 1280;
    parameters.backBufferHeight = 720;
    parameters.backBufferFormat = GFX_FORMAT_A8R8G8B8;
    if (!system || gfxFailed(system->createDevice(0, GFX_DEVICE_HAL, 0, parameters, &device))) {
        state.SkipWithError("no headless GL device");
        return;
    }
    TextureEnvironment environment;
    environment.device = device.get();
    ProcMirror target(environment);
    target.setupFromBackBufferFormat(1280, 720);
    if (!target.load()) {
        state.SkipWithError("the target cannot be made");
        return;
    }
    const bool withPass = state.range(0) != 0;
    for (auto _ : state) {
        if (withPass) {
            const bool begun = target.beginScene(true);
            benchmark::DoNotOptimize(begun);
            (void)target.endScene();
        }
        // The tests check these results; the benchmark only times the calls.
        (void)device->present(nullptr);
    }
}
BENCHMARK(BM_RenderTargetPassClearAndEnd)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kv
