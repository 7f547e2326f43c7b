// The primitive batch's frame: 2,000 2D quads whose keys alternate between
// 20 blend modes in runs of 100 (the 2D layer hands it grouped lists), on
// the null device (the batch's own cost: writing vertices, comparing keys,
// setting the stages) and on the GL device on Mesa's software rasterizer.
// Each frame reports its draw calls; the GL frame also reports itself
// against a bare GL program that streams and draws the same quads in the
// same runs (`x_bare`). Run with LP_NUM_THREADS=2.
#include "BareReference.h"
#include "BenchDevice.h"
#include "platform/gfx/gl/GlReferenceFrames.h"
#include "render/pass/batch/BatchTarget.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kv;
using namespace kv::platform;

constexpr int32_t FRAME_QUADS = 2000;
constexpr int32_t KEY_COUNT = 20;

// Counts the draws the batch commits.
class BenchTarget final : public BatchTarget {
public:
    explicit BenchTarget(bool gl)
    {
        kv::bench::BenchDevice opened = kv::bench::openBenchDevice(gl);
        system = std::move(opened.system);
        device = std::move(opened.device);
        if (!device || !declarations.allocate(device.get(), false))
            return;
        cache.reset(device.get(), false);
        cache.applyDefaults(false);
        ready = true;
    }

    BufferDevice batchBufferDevice() override { return {device.get(), 2, false, false}; }
    DeviceStateCache& stateCache() override { return cache; }
    ShaderCore& shaders() override { return shaderCore; }
    void commitForDraw(bool) override
    {
        shaderCore.stateBlock().apply(cache, shaderCore.alphaReferences());
        cache.commit();
        ++draws;
    }
    void bindTexture(TextureRef&, int32_t) override {}

    std::unique_ptr<GfxSystem> system;
    std::unique_ptr<GfxDevice> device;
    DXStreamDeclarations declarations;
    DeviceStateCache cache {declarations};
    ShaderCore shaderCore;
    bool ready = false;
    int64_t draws = 0;
};

void batchFrame(benchmark::State& state, bool gl)
{
    // The bare reference runs first, on a context of its own that is gone
    // before the device's is made.
    double bareMs = 0.0;
    if (gl) {
        std::unique_ptr<GlReferenceFrames> bare = GlReferenceFrames::open(640, 480);
        if (!bare || !bare->prepareQuads(FRAME_QUADS, KEY_COUNT)) {
            state.SkipWithError("no bare GL reference");
            return;
        }
        bareMs = bench::bareFrameMs([&] { bare->drawQuads(); }, [&] { bare->finish(); });
    }
    BenchTarget target(gl);
    if (!target.ready) {
        state.SkipWithError("no device");
        return;
    }
    DXPrimitiveBatch batch(target);
    std::vector<StillFrameDrawList> lists(KEY_COUNT);
    const auto fill = [&] {
        for (int32_t quad = 0; quad < FRAME_QUADS; ++quad) {
            StillFrameDrawItem item;
            item.x = static_cast<float>(quad % 40) * 25.0f;
            item.y = static_cast<float>(quad / 40) * 15.0f;
            item.width = 20.0f;
            item.height = 12.0f;
            item.angle = static_cast<float>(quad % 7) * 10.0f;
            // Additive or not, and one of ten shader parameters: 20 keys.
            item.key.textureFlags = (quad / 100) % 2 != 0 ? DRAW_KEY_ADDITIVE : 0;
            item.key.shaderParam = static_cast<float>((quad / 100) % KEY_COUNT / 2);
            lists[static_cast<size_t>((quad / 100) % KEY_COUNT)].push_back(item);
        }
    };
    // The device draws only inside a scene, as a frame of the game does;
    // outside one every draw is refused and the frame would only upload.
    const auto frame = [&] {
        (void)target.device->beginScene();
        for (StillFrameDrawList& list : lists)
            batch.addStillFrameItems(list);
        (void)target.device->endScene();
        if (gl)
            (void)target.device->present(nullptr);
    };
    fill();
    frame();
    target.draws = 0;
    int64_t frames = 0;
    bench::DeviceDrain drain(gl ? target.device.get() : nullptr);
    bench::FrameClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        clock.start();
        frame();
        clock.stop();
        ++frames;
    }
    if (gl) {
        clock.settle([&] { drain.wait(); });
        bench::reportBareRatio(state, clock.frameMs(), bareMs);
    }
    state.counters["draws_per_frame"]
        = frames > 0 ? static_cast<double>(target.draws) / static_cast<double>(frames) : 0.0;
}

// The bare reference alone, for its own spread of times.
void BM_BatchFrameBareGl(benchmark::State& state)
{
    std::unique_ptr<GlReferenceFrames> bare = GlReferenceFrames::open(640, 480);
    if (!bare || !bare->prepareQuads(FRAME_QUADS, KEY_COUNT)) {
        state.SkipWithError("no bare GL reference");
        return;
    }
    for (auto _ : state)
        bare->drawQuads();
    bare->finish();
}

void BM_BatchFrameNull(benchmark::State& state) { batchFrame(state, false); }
void BM_BatchFrameGl(benchmark::State& state) { batchFrame(state, true); }

BENCHMARK(BM_BatchFrameNull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchFrameGl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchFrameBareGl)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
