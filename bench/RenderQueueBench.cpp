// One frame of the render core with 200 models of one model file in the
// render queue (their resource's render context), each one draw item (a
// small box of 36 corners, instancing off, through the element passes and
// the state cache), on the GL device on Mesa's software rasterizer and on
// the null device (the queue's and the cache's own cost). Run with
// LP_NUM_THREADS=2.
// The mirror frames are the GL frame at 1280 x 720 with the water's plane
// reported before each frame (argument 1), so the scene is drawn into the
// mirror target too, against the same frame without a plane (0).
#include "BenchModels.h"
#include "BenchRenderHost.h"
#include "platform/gfx/GfxBackends.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kv;
using namespace kv::platform;

constexpr int32_t QUEUE_MODEL_COUNT = 200;
// A box a tenth of a unit wide, the same at every level of detail.
constexpr const char* QUEUE_BOX_SOURCE = "element box\nmaterial kind 3 texture procwhitemap weight 1\n"
                                         "lod 0 box 0.1 0.1 0.1\nlod 1 box 0.1 0.1 0.1\nlod 2 box 0.1 0.1 0.1\n";

void queueFrame(benchmark::State& state, bool gl, int32_t width = 640, int32_t height = 480, bool mirror = false)
{
    bench::BenchRenderHost host;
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
    auto models = std::make_unique<bench::BenchModels>(render, host.clocks);
    // Every model its own draw item.
    meshRuntime().settings.minInstancesPerGroup = -1;
    if (!models->load("box", QUEUE_BOX_SOURCE)) {
        state.SkipWithError("no model data");
        return;
    }
    for (int32_t i = 0; i < QUEUE_MODEL_COUNT; ++i) {
        const Vector3 place {-1.0f + 0.1f * static_cast<float>(i % 20), -0.5f + 0.1f * static_cast<float>(i / 20),
            0.0f};
        if (!models->add("box", "box_" + std::to_string(i), PoseMatrix::translation(place))) {
            state.SkipWithError("no model");
            return;
        }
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
    models.reset();
    render.release();
}

void BM_QueueFrameNull(benchmark::State& state) { queueFrame(state, false); }
void BM_QueueFrameGl(benchmark::State& state) { queueFrame(state, true); }

void BM_MirrorFrameGl(benchmark::State& state) { queueFrame(state, true, 1280, 720, state.range(0) != 0); }

BENCHMARK(BM_QueueFrameNull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueFrameGl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MirrorFrameGl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
