// One frame of the render core with the stand-in model drawn 200, 1,600 or 3,200 times as
// one lit element of a normal-mapped, specular material with a texture
// strip: through the shader passes (set selection, constants, commit, draw)
// at details 2 and through the fixed-function passes at details 0, at
// 1280 x 720 on the GL device on Mesa's software rasterizer. The
// post-processing benchmark draws one model with bloom and depth of field
// (argument 1), bloom alone (2), depth of field alone (3) or without (0):
// the difference is the whole chain. Run with LP_NUM_THREADS=2. Every frame
// reports itself against a bare GL program of the same draws and post
// passes (`x_bare`). The stand-in chunk's vertices are all zero, so on
// both sides a model costs what its draw costs to submit, not to
// rasterize; the post passes are full-screen fill.
#include "BareReference.h"
#include "BenchRenderHost.h"
#include "model/ChunkModelContext.h"
#include "platform/gfx/GfxBackends.h"
#include "platform/gfx/gl/GlReferenceFrames.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "render/pass/element/ElementLight.h"
#include "render/resource/material/MaterialInfo.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/mesh/KvMeshStream.h"
#include "ui/StillFrameCore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kv;
using namespace kv::platform;

// Position, normal, colour, texture coordinates and binormal.
constexpr int32_t BUMP_FORMAT = 10;

// The stand-in model's chunk (the cube's 36 vertices with normals) and its
// material: type 13 with a texture strip.
void setUpCube(bench::BenchRenderHost& host)
{
    std::unique_ptr<KvMeshStream> cube = KvMeshStream::create(BUMP_FORMAT, 36);
    (void)KvMeshStream::writeChunk(*cube, host.chunk);
    MaterialInfo info;
    info.block.type = 13;
    info.sources[MATERIAL_SOURCE_DIFFUSE].setup("strip#h4x2", TextureRef::KIND_2D, 1, 1, 0);
    (void)info.write(host.material);
    host.paths.set(PATH_EXECUTABLE_FOLDER, std::filesystem::path(KV_SHADER_PACKAGE).parent_path().string());
}

// `effects`: 0 none, 1 bloom and depth of field, 2 bloom alone, 3 depth of field alone.
bool hasBloom(int64_t effects) { return effects == 1 || effects == 2; }
bool hasDepthOfField(int64_t effects) { return effects == 1 || effects == 3; }

// The bare GL reference of the same draws (and the same post-processing
// passes), ready to draw; null when it cannot be made.
std::unique_ptr<GlReferenceFrames> openBareFrame(int32_t modelCount, int64_t effects)
{
    std::unique_ptr<GlReferenceFrames> bare = GlReferenceFrames::open(1280, 720);
    if (!bare || !bare->prepareLitCubes(modelCount, true)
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
    setUpCube(host);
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
    std::vector<std::unique_ptr<ChunkModelContext>> models;
    for (int32_t i = 0; i < modelCount; ++i) {
        auto model = std::make_unique<ChunkModelContext>(render);
        GfxMatrix world;
        world.at(0, 0) = world.at(1, 1) = world.at(2, 2) = 0.05f;
        world.at(3, 0) = -1.0f + 0.1f * static_cast<float>(i % 20);
        world.at(3, 1) = -0.5f + 0.1f * static_cast<float>(i / 20);
        model->setWorld(world);
        model->setLights({&light});
        if (!model->load("cube", "none") || !model->material() || !model->create("model " + std::to_string(i))) {
            state.SkipWithError("no model");
            return;
        }
        models.push_back(std::move(model));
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
    models.clear();
    render.release();
}

void BM_ElementFrameShaderPasses(benchmark::State& state) { elementFrame(state, 2, static_cast<int32_t>(state.range(0)), 0, true); }
void BM_ElementFrameFixedPasses(benchmark::State& state) { elementFrame(state, 0, static_cast<int32_t>(state.range(0)), 0, true); }

// The bare reference alone, for its own spread of times.
void BM_ElementFrameBareGl(benchmark::State& state)
{
    std::unique_ptr<GlReferenceFrames> bare = GlReferenceFrames::open(1280, 720);
    if (!bare || !bare->prepareLitCubes(static_cast<int32_t>(state.range(0)), true)) {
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
