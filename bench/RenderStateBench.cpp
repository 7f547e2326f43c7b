// Costs of the renderer's device state cache: a commit with nothing changed,
// one with a sampler change on every stage, and a frame of 1,000 draws with
// the state changes of the sample's two shapes between them (stream,
// declaration, texture-stage colour source), through the cache to the GL
// device on Mesa's software rasterizer and to the null device, which shows
// the cache's own share. Run with LP_NUM_THREADS=2, as run_benchmarks does.
//
// The GL frames draw once before timing (the rasterizer compiles a program
// for each new combination of states at its first draw) and report real
// time: the rasterizer's worker threads are not in this thread's CPU time.
#include "BenchDevice.h"
#include "render/device/mesh/BufferDevice.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/mesh/KvMeshStream.h"
#include "render/device/state/DeviceStateCache.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

using namespace kv;
using namespace kv::platform;

constexpr int32_t FRAME_DRAWS = 1000;

// A device with its declarations, a state cache and the sample's two kinds of
// quad: a vertex-coloured one (format 2) and one of format 9 coloured by the
// texture factor.
struct CacheScene {
    std::unique_ptr<GfxSystem> system;
    std::unique_ptr<GfxDevice> device;
    DXStreamDeclarations declarations;
    DeviceStateCache cache {declarations};
    std::unique_ptr<KvMeshStream> colored = KvMeshStream::create(2, 6);
    std::unique_ptr<KvMeshStream> bump = KvMeshStream::create(9, 6);
    // A second buffer of the coloured quad.
    std::unique_ptr<GfxVertexBuffer> twin;
    bool ready = false;

    explicit CacheScene(bool gl)
    {
        kv::bench::BenchDevice opened = kv::bench::openBenchDevice(gl);
        system = std::move(opened.system);
        device = std::move(opened.device);
        if (!device)
            return;
        const Vector3 corners[] = {{-0.1f, 0.1f, 0.5f}, {0.1f, 0.1f, 0.5f}, {-0.1f, -0.1f, 0.5f},
            {-0.1f, -0.1f, 0.5f}, {0.1f, 0.1f, 0.5f}, {0.1f, -0.1f, 0.5f}};
        for (int32_t i = 0; i < 6; ++i) {
            colored->set(i, VERTEX_POSITION, corners[i]);
            colored->set(i, VERTEX_COLOR, 0xFFE04020u);
            bump->set(i, VERTEX_POSITION, corners[i]);
        }
        const BufferDevice buffers {device.get(), 2, false, false};
        ready = declarations.allocate(device.get(), false) && KvMeshStream::allocateGPU(*colored, buffers, 0)
            && KvMeshStream::allocateGPU(*bump, buffers, 0)
            && gfxSucceeded(device->createVertexBuffer(colored->bytes(), GFX_USAGE_WRITEONLY, GFX_POOL_MANAGED, &twin));
        void* bytes = nullptr;
        if (ready && gfxSucceeded(twin->lock(0, 0, &bytes, 0))) {
            std::memcpy(bytes, colored->data(), static_cast<size_t>(colored->bytes()));
            // The draws would show a broken copy; the benchmark only times them.
            (void)twin->unlock();
        }
        cache.reset(device.get(), false);
        cache.applyDefaults(false);
        cache.setRenderState(CRS_CULLMODE, GFX_CULL_NONE);
        cache.setRenderState(CRS_TEXTUREFACTOR, 0xFF30C0E0u);
        cache.commit();
    }

    // The state of one of the two shapes, made pending.
    void selectShape(bool second)
    {
        const KvMeshStream& shape = second ? *bump : *colored;
        cache.setStageState(0, CSS_COLOROP, GFX_TOP_SELECTARG1);
        cache.setStageState(0, CSS_COLORARG1, second ? GFX_TA_TFACTOR : GFX_TA_DIFFUSE);
        // Both streams are allocated: select cannot fail.
        (void)shape.vertexBuffer().select(cache);
    }
};

CacheScene* pickCacheScene(benchmark::State& state)
{
    static CacheScene gl(true);
    static CacheScene null(false);
    CacheScene& scene = state.range(0) != 0 ? gl : null;
    if (!scene.ready) {
        state.SkipWithError("no device");
        return nullptr;
    }
    state.SetLabel(state.range(0) != 0 ? "gl" : "null");
    return &scene;
}

void BM_CacheCommitWithNothingChanged(benchmark::State& state)
{
    CacheScene* scene = pickCacheScene(state);
    if (!scene)
        return;
    for (auto _ : state)
        scene->cache.commit();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheCommitWithNothingChanged)->Arg(1)->Arg(0)->UseRealTime();

void BM_CacheCommitWithASamplerChangeOnEveryStage(benchmark::State& state)
{
    CacheScene* scene = pickCacheScene(state);
    if (!scene)
        return;
    uint32_t filter = GFX_TEXF_POINT;
    for (auto _ : state) {
        filter = filter == GFX_TEXF_POINT ? GFX_TEXF_LINEAR : GFX_TEXF_POINT;
        for (int32_t stage = 0; stage < DeviceStateCache::STAGE_COUNT; ++stage)
            scene->cache.setSamplerState(stage, GFX_SAMP_MINFILTER, filter);
        scene->cache.commit();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheCommitWithASamplerChangeOnEveryStage)->Arg(1)->Arg(0)->UseRealTime();

// What changes between two draws of a frame.
enum Change : int32_t {
    CHANGE_NOTHING = 0,
    CHANGE_SAMPLE_SHAPES = 1, // the sample's: stream, declaration and stage colour source
    CHANGE_STREAM = 2,        // another buffer of the same format
    CHANGE_STAGE = 3,         // the stage's colour source
    CHANGE_BLEND = 4,         // blending on and off
    CHANGE_SAMPLER = 5,       // stage 0's minification filter
    CHANGE_DECLARATION = 6,   // another format, in another buffer
};
constexpr const char* CHANGE_NAMES[] = {"nothing", "sample shapes", "stream", "stage", "blend", "sampler",
    "declaration"};

// One frame of 1,000 draws of a small quad, each after its state is
// committed; every other draw changes what `change` names and the next
// changes it back.
void drawFrame(CacheScene& scene, Change change)
{
    GfxDevice& device = *scene.device;
    DeviceStateCache& cache = scene.cache;
    // The tests check these results; the benchmark only times the calls.
    (void)device.beginScene();
    (void)device.clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    for (int32_t draw = 0; draw < FRAME_DRAWS; ++draw) {
        const bool odd = draw % 2 == 1;
        scene.selectShape(odd && (change == CHANGE_SAMPLE_SHAPES));
        switch (change) {
        case CHANGE_STREAM:
            if (odd)
                cache.setStreamSource(scene.twin.get(), scene.colored->stride());
            break;
        case CHANGE_STAGE: cache.setStageState(0, CSS_COLORARG1, odd ? GFX_TA_TFACTOR : GFX_TA_DIFFUSE); break;
        case CHANGE_BLEND: cache.setRenderState(CRS_ALPHABLENDENABLE, odd ? 1 : 0); break;
        case CHANGE_SAMPLER:
            cache.setSamplerState(0, GFX_SAMP_MINFILTER, odd ? GFX_TEXF_POINT : GFX_TEXF_LINEAR);
            break;
        case CHANGE_DECLARATION:
            if (odd) {
                // Both streams are allocated: select cannot fail.
                (void)scene.bump->vertexBuffer().select(cache);
            }
            break;
        default: break;
        }
        cache.commit();
        // The tests check these results; the benchmark only times the calls.
        (void)device.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 2);
    }
    // The tests check these results; the benchmark only times the calls.
    (void)device.endScene();
    (void)device.present(nullptr);
}

void BM_FrameOf1000DrawsThroughTheCache(benchmark::State& state)
{
    CacheScene* scene = pickCacheScene(state);
    if (!scene)
        return;
    const auto change = static_cast<Change>(state.range(1));
    drawFrame(*scene, change);
    for (auto _ : state)
        drawFrame(*scene, change);
    state.SetItemsProcessed(state.iterations() * FRAME_DRAWS);
    state.SetLabel(std::string(state.range(0) != 0 ? "gl, " : "null, ") + CHANGE_NAMES[change]);
}
BENCHMARK(BM_FrameOf1000DrawsThroughTheCache)
    ->ArgsProduct({{1, 0}, {CHANGE_NOTHING, CHANGE_SAMPLE_SHAPES}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Where the time of a draw after a change goes, one kind of change at a time.
BENCHMARK(BM_FrameOf1000DrawsThroughTheCache)
    ->Name("BM_FrameOf1000DrawsAfterOneKindOfChange")
    ->ArgsProduct({{1}, {CHANGE_STREAM, CHANGE_STAGE, CHANGE_BLEND, CHANGE_SAMPLER, CHANGE_DECLARATION}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
