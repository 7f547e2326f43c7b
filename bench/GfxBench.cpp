// Costs of the graphics layer: draw calls per second for small batches and
// the cost of state changes, on the GL device (headless; run with
// LP_NUM_THREADS=2 on Mesa's software rasterizer, as run_benchmarks does) and
// on the null device, which shows the layer's own share.
//
// Every GL benchmark draws what it times once before timing: the software
// rasterizer compiles a program for each new combination of states at its
// first draw, which would otherwise land in the timed loop. Times are real
// time: the rasterizer's worker threads are not in this thread's CPU time.
#include "BenchDevice.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace kv::platform;

struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

constexpr int32_t QUADS = 256;

// A device with a buffer of QUADS small quads (two triangles each) bound.
struct Scene {
    std::unique_ptr<GfxSystem> system;
    std::unique_ptr<GfxDevice> device;
    std::unique_ptr<GfxVertexDeclaration> declaration;
    std::unique_ptr<GfxVertexBuffer> buffer;
    std::unique_ptr<GfxTexture> texture;
    bool ready = false;

    explicit Scene(bool gl)
    {
        kv::bench::BenchDevice opened = kv::bench::openBenchDevice(gl);
        system = std::move(opened.system);
        device = std::move(opened.device);
        if (!device) {
            return;
        }
        // The tests check these results; the benchmark only times the calls.
        (void)device->createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                            {0, 12, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0},
                                            {0, 16, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0}},
            &declaration);
        (void)device->createVertexBuffer(QUADS * 6 * static_cast<int32_t>(sizeof(Vertex)), GFX_USAGE_WRITEONLY,
            GFX_POOL_MANAGED, &buffer);
        (void)device->createTexture(64, 64, 0, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture);
        void* data = nullptr;
        if (!declaration || !buffer || !texture || buffer->lock(0, 0, &data, 0) != GFX_OK) {
            return;
        }
        auto* vertices = static_cast<Vertex*>(data);
        for (int32_t q = 0; q < QUADS; ++q) {
            const float x = -1.0f + static_cast<float>(q % 16) * 0.125f;
            const float y = 1.0f - static_cast<float>(q / 16) * 0.125f;
            const Vertex corners[6] = {{x, y, 0.5f, 0xFFFFFFFF, 0, 0}, {x + 0.1f, y, 0.5f, 0xFFFFFFFF, 1, 0},
                {x, y - 0.1f, 0.5f, 0xFFFFFFFF, 0, 1}, {x, y - 0.1f, 0.5f, 0xFFFFFFFF, 0, 1},
                {x + 0.1f, y, 0.5f, 0xFFFFFFFF, 1, 0}, {x + 0.1f, y - 0.1f, 0.5f, 0xFFFFFFFF, 1, 1}};
            std::memcpy(vertices + q * 6, corners, sizeof(corners));
        }
        // The tests check these results; the benchmark only times the calls.
        (void)buffer->unlock();
        (void)device->setVertexDeclaration(declaration.get());
        (void)device->setStreamSource(0, buffer.get(), 0, sizeof(Vertex));
        (void)device->setTexture(0, texture.get());
        ready = true;
    }
};

Scene& glScene()
{
    static Scene scene(true);
    return scene;
}

Scene& nullScene()
{
    static Scene scene(false);
    return scene;
}

Scene* pick(benchmark::State& state)
{
    Scene& scene = state.range(0) != 0 ? glScene() : nullScene();
    if (!scene.ready) {
        state.SkipWithError("no device");
        return nullptr;
    }
    state.SetLabel(state.range(0) != 0 ? "gl" : "null");
    return &scene;
}

// Runs one small draw per iteration, calling `change` (with the draw's
// number) before each.
template <class Change>
void drawLoop(benchmark::State& state, Change change)
{
    Scene* scene = pick(state);
    if (!scene) {
        return;
    }
    GfxDevice& device = *scene->device;
    // The tests check these results; the benchmark only times the calls.
    (void)device.beginScene();
    int32_t quad = 0;
    for (int32_t warmUp = 0; warmUp < 2 * QUADS; ++warmUp) {
        change(device, quad);
        // The tests check these results; the benchmark only times the calls.
        (void)device.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, quad * 6, 2);
        quad = (quad + 1) % QUADS;
    }
    for (auto _ : state) {
        change(device, quad);
        // The tests check these results; the benchmark only times the calls.
        (void)device.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, quad * 6, 2);
        quad = (quad + 1) % QUADS;
    }
    // The tests check these results; the benchmark only times the calls.
    (void)device.endScene();
    (void)device.present(nullptr);
    change(device, 0);
    state.SetItemsProcessed(state.iterations());
}

// Small batches: one quad (two triangles) per draw call.
void BM_SmallBatchDraws(benchmark::State& state)
{
    drawLoop(state, [](GfxDevice&, int32_t) {});
}
BENCHMARK(BM_SmallBatchDraws)->Arg(1)->Arg(0)->UseRealTime();

// The same draws with blending switched before each.
void BM_DrawsWithBlendChanges(benchmark::State& state)
{
    drawLoop(state, [](GfxDevice& device, int32_t quad) {
        // The tests check these results; the benchmark only times the calls.
        (void)device.setRenderState(GFX_RS_ALPHABLENDENABLE, static_cast<uint32_t>(quad & 1));
        (void)device.setRenderState(GFX_RS_SRCBLEND, (quad & 1) != 0 ? GFX_BLEND_SRCALPHA : GFX_BLEND_ONE);
    });
}
BENCHMARK(BM_DrawsWithBlendChanges)->Arg(1)->Arg(0)->UseRealTime();

// The same draws with the texture filter switched before each.
void BM_DrawsWithSamplerChanges(benchmark::State& state)
{
    drawLoop(state, [](GfxDevice& device, int32_t quad) {
        // The tests check these results; the benchmark only times the calls.
        (void)device.setSamplerState(0, GFX_SAMP_MINFILTER, (quad & 1) != 0 ? GFX_TEXF_LINEAR : GFX_TEXF_POINT);
    });
}
BENCHMARK(BM_DrawsWithSamplerChanges)->Arg(1)->Arg(0)->UseRealTime();

// A state change alone, without a draw to carry it.
void BM_RenderStateChange(benchmark::State& state)
{
    Scene* scene = pick(state);
    if (!scene) {
        return;
    }
    uint32_t value = 0;
    for (auto _ : state) {
        // The tests check these results; the benchmark only times the calls.
        (void)scene->device->setRenderState(GFX_RS_CULLMODE, value == 0 ? GFX_CULL_NONE : GFX_CULL_CCW);
        value ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderStateChange)->Arg(1)->Arg(0)->UseRealTime();

// A frame of small draws: clear, QUADS draws, present (what llvmpipe finishes).
void BM_FrameOfSmallDraws(benchmark::State& state)
{
    Scene* scene = pick(state);
    if (!scene) {
        return;
    }
    GfxDevice& device = *scene->device;
    const auto frame = [&device] {
        // The tests check these results; the benchmark only times the calls.
        (void)device.beginScene();
        (void)device.clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (int32_t quad = 0; quad < QUADS; ++quad) {
            // The tests check these results; the benchmark only times the calls.
            (void)device.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, quad * 6, 2);
        }
        // The tests check these results; the benchmark only times the calls.
        (void)device.endScene();
        (void)device.present(nullptr);
    };
    frame();
    for (auto _ : state) {
        frame();
    }
    state.SetItemsProcessed(state.iterations() * QUADS);
}
BENCHMARK(BM_FrameOfSmallDraws)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
