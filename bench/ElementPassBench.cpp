// One frame of the render core with 200, 1,600 or 3,200 models of one model
// file, each one lit element (its own draw item, instancing off) of a plain
// lit material, lit by one point light, through its resource's render
// context: through the shader passes (set selection, constants, commit,
// draw)
// at details 2 and through the fixed-function passes at details 0, at
// 1280 x 720 on the GL device on Mesa's software rasterizer. The
// post-processing benchmark draws one model with bloom and depth of field
// (argument 1), bloom alone (2), depth of field alone (3) or without (0):
// the difference is the whole chain. Run with LP_NUM_THREADS=2. Every frame
// reports itself against a bare GL program of the same draws and post
// passes (`x_bare`). The models are boxes a hundredth of a unit wide, so a
// model costs what its draw costs to submit, not to rasterize; the post
// passes are full-screen fill.
#include "BareReference.h"
#include "BenchModels.h"
#include "BenchRenderHost.h"
#include "platform/gfx/GfxBackends.h"
#include "platform/gfx/gl/GlReferenceFrames.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "render/pass/element/ElementLight.h"
#include "render/resource/shader/ShaderCore.h"
#include "ui/StillFrameCore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kv;
using namespace kv::platform;

// The model: one box of a plain lit material kind on the engine's own white
// texture (a kind with normal and specular maps needs textures the
// benchmark's game does not have), drawn by its front faces alone, as the
// bare program culls its back faces (the default, both faces, would bin
// twice the bare program's triangles).
constexpr const char* ELEMENT_BOX_SOURCE = "element box\nmaterial kind 6 texture procwhitemap weight 1 draw-kind 0\n"
                                           "lod 0 box 0.01 0.01 0.01\nlod 1 box 0.01 0.01 0.01\n"
                                           "lod 2 box 0.01 0.01 0.01\n";

// The models all draw one model file's mesh: the bare program draws one
// shared indexed cube too, its vertex array bound once a frame, of the
// box's size (a hundredth of a unit wide), so its triangles reach the
// rasterizer's set-up as the models' do.
constexpr GlReferenceFrames::CubeGeometry ELEMENT_BARE_GEOMETRY = GlReferenceFrames::CubeGeometry::SHARED_INDEXED;
constexpr float ELEMENT_BARE_HALF_SIZE = 0.005f;

// `effects`: 0 none, 1 bloom and depth of field, 2 bloom alone, 3 depth of field alone.
bool hasBloom(int64_t effects) { return effects == 1 || effects == 2; }
bool hasDepthOfField(int64_t effects) { return effects == 1 || effects == 3; }

// The bare GL reference of the same draws (and the same post-processing
// passes), ready to draw; null when it cannot be made.
std::unique_ptr<GlReferenceFrames> openBareFrame(int32_t modelCount, int64_t effects)
{
    std::unique_ptr<GlReferenceFrames> bare = GlReferenceFrames::open(1280, 720);
    if (!bare || !bare->prepareLitCubes(modelCount, false, ELEMENT_BARE_GEOMETRY, ELEMENT_BARE_HALF_SIZE)
        || (effects != 0 && !bare->preparePostChain(hasBloom(effects), hasDepthOfField(effects))))
        return nullptr;
    return bare;
}

// `withBare`: time the bare GL reference of the same work first.
void elementFrame(benchmark::State& state, int32_t details, int32_t modelCount, int64_t effects, bool withBare)
{
    // The bare reference runs first, on a context of its own that is gone
    // before the engine's is made.
    double bareMs = 0.0;
    if (withBare) {
        std::unique_ptr<GlReferenceFrames> bare = openBareFrame(modelCount, effects);
        if (!bare) {
            state.SkipWithError("no bare GL reference");
            return;
        }
        bareMs = bench::bareFrameMs([&] { bare->drawLitCubes(); }, [&] { bare->finish(); });
    }
    bench::BenchRenderHost host;
    host.paths.set(PATH_EXECUTABLE_FOLDER, std::filesystem::path(KV_SHADER_PACKAGE).parent_path().string());
    VideoCore video;
    RenderCore render(video, host, host.resources, std::make_unique<StillFrameCore>());
    video.connect(host, render);
    const VideoHostFacts facts{PROCESSOR_ARCHITECTURE_AMD64, 1, GfxDisplayMode{1920, 1080, 60, GFX_FORMAT_X8R8G8B8},
                               1920, 1080};
    video.start(facts, [] { return openHeadlessGfx(); });
    VideoSettings settings;
    settings.windowMode = 1;
    settings.res_width = 1280;
    settings.res_height = 720;
    settings.details = details;
    settings.pp_bloom = hasBloom(effects) ? 1 : 0;
    settings.pp_depth = hasDepthOfField(effects) ? 1 : 0;
    video.currentSettings() = settings;
    if (!video.initialize() || !render.initialize() || !render.allocate_device()) {
        state.SkipWithError("no device");
        return;
    }
    render.setPostProcessing(effects ? 1 : 0);
    if (details != 0 && !render.shaders().initialized()) {
        state.SkipWithError("no shader package");
        return;
    }
    ElementLight light;
    light.position = Vector3{-1.5f, 1.0f, -2.5f};
    auto models = std::make_unique<bench::BenchModels>(render, host.clocks);
    models->scene.setLights({&light});
    // Every model its own draw item, as the bare reference draws them.
    meshRuntime().settings.minInstancesPerGroup = -1;
    if (!models->load("box", ELEMENT_BOX_SOURCE)) {
        state.SkipWithError("no model data");
        return;
    }
    for (int32_t i = 0; i < modelCount; ++i) {
        const Vector3 place {-1.0f + 0.1f * static_cast<float>(i % 20), -0.5f + 0.1f * static_cast<float>(i / 20),
            0.0f};
        if (!models->add("box", "box_" + std::to_string(i), PoseMatrix::translation(place))) {
            state.SkipWithError("no model");
            return;
        }
    }
    bench::DeviceDrain drain(video.device().gfxDevice());
    bench::FrameClock clock;
    for (auto _ : state) {
        clock.start();
        if (!render.renderFrame() || !video.device().endScene()) {
            state.SkipWithError("frame failed");
            break;
        }
        clock.stop();
    }
    clock.settle([&] { drain.wait(); });
    if (withBare) {
        bench::reportBareRatio(state, clock.frameMs(), bareMs);
    }
    models.reset();
    render.release();
}

void BM_ElementFrameShaderPasses(benchmark::State& state) { elementFrame(state, 2, static_cast<int32_t>(state.range(0)), 0, true); }
void BM_ElementFrameFixedPasses(benchmark::State& state) { elementFrame(state, 0, static_cast<int32_t>(state.range(0)), 0, true); }

// The bare reference alone, for its own spread of times.
void BM_ElementFrameBareGl(benchmark::State& state)
{
    std::unique_ptr<GlReferenceFrames> bare = GlReferenceFrames::open(1280, 720);
    if (!bare || !bare->prepareLitCubes(static_cast<int32_t>(state.range(0)), false, ELEMENT_BARE_GEOMETRY,
                       ELEMENT_BARE_HALF_SIZE)) {
        state.SkipWithError("no bare GL reference");
        return;
    }
    for (auto _ : state) {
        bare->drawLitCubes();
    }
    bare->finish();
}

void BM_PostProcessChain(benchmark::State& state) { elementFrame(state, 2, 1, state.range(0), true); }

// The bare post-processing frame alone, for its own spread of times.
void BM_PostProcessChainBareGl(benchmark::State& state)
{
    std::unique_ptr<GlReferenceFrames> bare = openBareFrame(1, state.range(0));
    if (!bare) {
        state.SkipWithError("no bare GL reference");
        return;
    }
    for (auto _ : state) {
        bare->drawLitCubes();
    }
    bare->finish();
}

BENCHMARK(BM_PostProcessChain)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostProcessChainBareGl)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ElementFrameShaderPasses)->Arg(200)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ElementFrameBareGl)->Arg(200)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ElementFrameFixedPasses)->Arg(200)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
