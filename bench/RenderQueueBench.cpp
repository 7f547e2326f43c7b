// One frame of the render core with 200 models in the render queue, each
// one draw item (the stand-in model: a 36-vertex cube through the state
// cache), on the GL device on Mesa's software rasterizer and on the null
// device (the queue's and the cache's own cost). Run with LP_NUM_THREADS=2.
// The mirror frames are the GL frame at 1280 x 720 with the water's plane
// reported before each frame (argument 1), so the scene is drawn into the
// mirror target too, against the same frame without a plane (0).
#include "BenchRenderHost.h"
#include "model/ChunkModelContext.h"
#include "platform/gfx/GfxBackends.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "render/device/mesh/KvMeshStream.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kv;
using namespace kv::platform;

constexpr int32_t QUEUE_MODEL_COUNT = 200;

void queueFrame(benchmark::State& state, bool gl, int32_t width = 640, int32_t height = 480, bool mirror = false)
{
    bench::BenchRenderHost host;
    // A chunk of 36 vertices for every model.
    std::unique_ptr<KvMeshStream> cube = KvMeshStream::create(2, 36);
    (void)KvMeshStream::writeChunk(*cube, host.chunk);
    VideoCore video;
    RenderCore render(video, host, host.resources);
    video.connect(host, render);
    const VideoHostFacts facts{PROCESSOR_ARCHITECTURE_AMD64, 1, GfxDisplayMode{1920, 1080, 60, GFX_FORMAT_X8R8G8B8},
                               1920, 1080};
    video.start(facts, [gl]() -> std::unique_ptr<GfxSystem> {
        if (gl)
            return openHeadlessGfx();
        auto system = std::make_unique<NullSystem>();
        system->log().setEnabled(false);
        return system;
    });
    VideoSettings settings;
    settings.windowMode = 1;
    settings.res_width = width;
    settings.res_height = height;
    video.currentSettings() = settings;
    if (!video.initialize() || !render.initialize() || !render.allocate_device()) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<std::unique_ptr<ChunkModelContext>> models;
    for (int32_t i = 0; i < QUEUE_MODEL_COUNT; ++i) {
        auto model = std::make_unique<ChunkModelContext>(render);
        GfxMatrix world;
        world.at(0, 0) = world.at(1, 1) = world.at(2, 2) = 0.05f;
        world.at(3, 0) = -1.0f + 0.1f * static_cast<float>(i % 20);
        world.at(3, 1) = -0.5f + 0.1f * static_cast<float>(i / 20);
        model->setWorld(world);
        if (!model->load("cube", "none") || !model->create("model " + std::to_string(i))) {
            state.SkipWithError("no model");
            return;
        }
        models.push_back(std::move(model));
    }
    for (auto _ : state) {
        if (mirror && !render.setMirrorPlane({0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f})) {
            state.SkipWithError("no mirror target");
            break;
        }
        if (!render.renderFrame() || !video.device().endScene()) {
            state.SkipWithError("frame failed");
            break;
        }
    }
    models.clear();
    render.release();
}

void BM_QueueFrameNull(benchmark::State& state) { queueFrame(state, false); }
void BM_QueueFrameGl(benchmark::State& state) { queueFrame(state, true); }

void BM_MirrorFrameGl(benchmark::State& state) { queueFrame(state, true, 1280, 720, state.range(0) != 0); }

BENCHMARK(BM_QueueFrameNull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueFrameGl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MirrorFrameGl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
