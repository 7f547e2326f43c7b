// Costs of shader programs on the GL device (headless, Mesa's software
// rasterizer): a draw whose program is already linked, the first draw of a
// new vertex and pixel shader pair (translation, compilation and link), and a
// frame of 500 small draws switching between 10 programs with new constants
// for each draw.
#include "platform/gfx/GfxBackends.h"
#include "platform/gfx/shader/GfxShaderAssembler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace kv::platform;

struct ShaderVertex {
    float x, y, z;
    uint32_t color;
};

std::vector<uint8_t> assemble(const std::string& source)
{
    std::vector<uint8_t> bytecode;
    std::string errors;
    // The tests check these results; the benchmark only times the calls.
    (void)GfxShaderAssembler::assemble("bench.asm", source, &bytecode, &errors);
    return bytecode;
}

// The vertex program of pair `variant`: each variant scales its colour by a
// different register, so that no two compile to the same text.
std::string vertexSource(int variant)
{
    return "//! float4x4 mWorldViewProjection : c0\n"
           "vs_2_0\n"
           "dcl_position v0\n"
           "dcl_color v1\n"
           "m4x4 oPos, v0, c0\n"
           "mul oD0, v1, c"
        + std::to_string(4 + variant) + "\n";
}

constexpr const char* PIXEL_SOURCE = "ps_2_0\n"
                                     "dcl v0\n"
                                     "mul r0, v0, c0\n"
                                     "mov oC0, r0\n";

struct ShaderScene {
    std::unique_ptr<GfxSystem> system;
    std::unique_ptr<GfxDevice> device;
    std::unique_ptr<GfxVertexDeclaration> declaration;
    std::unique_ptr<GfxVertexBuffer> buffer;
    std::vector<std::unique_ptr<GfxVertexShader>> vertexShaders;
    std::unique_ptr<GfxPixelShader> pixelShader;
    bool ready = false;

    ShaderScene()
    {
        system = openHeadlessGfx();
        GfxPresentParameters parameters;
        parameters.backBufferWidth = 640;
        parameters.backBufferHeight = 480;
        if (!system || system->createDevice(0, GFX_DEVICE_HAL, 0, parameters, &device) != GFX_OK) {
            return;
        }
        // The tests check these results; the benchmark only times the calls.
        (void)device->createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                            {0, 12, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0}},
            &declaration);
        (void)device->createVertexBuffer(3 * static_cast<int32_t>(sizeof(ShaderVertex)), GFX_USAGE_WRITEONLY,
            GFX_POOL_MANAGED, &buffer);
        void* data = nullptr;
        if (!declaration || !buffer || buffer->lock(0, 0, &data, 0) != GFX_OK) {
            return;
        }
        const ShaderVertex triangle[3] = {{0.0f, 0.1f, 0.5f, 0xFFFFFFFF}, {0.1f, -0.1f, 0.5f, 0xFFFFFFFF},
            {-0.1f, -0.1f, 0.5f, 0xFFFFFFFF}};
        std::memcpy(data, triangle, sizeof(triangle));
        // The tests check these results; the benchmark only times the calls.
        (void)buffer->unlock();
        for (int variant = 0; variant < 10; ++variant) {
            std::unique_ptr<GfxVertexShader> shader;
            // The tests check these results; the benchmark only times the calls.
            (void)device->createVertexShader(assemble(vertexSource(variant)), &shader);
            vertexShaders.push_back(std::move(shader));
        }
        // The tests check these results; the benchmark only times the calls.
        (void)device->createPixelShader(assemble(PIXEL_SOURCE), &pixelShader);
        (void)device->setVertexDeclaration(declaration.get());
        (void)device->setStreamSource(0, buffer.get(), 0, sizeof(ShaderVertex));
        (void)device->setPixelShader(pixelShader.get());
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        (void)device->setVertexShaderConstantF(0, identity, 4);
        ready = pixelShader != nullptr && vertexShaders.back() != nullptr;
    }
};

ShaderScene& scene()
{
    static ShaderScene instance;
    return instance;
}

void BM_DrawWithLinkedProgram(benchmark::State& state)
{
    ShaderScene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no headless GL device");
        return;
    }
    // The tests check these results; the benchmark only times the calls.
    (void)s.device->setVertexShader(s.vertexShaders[0].get());
    (void)s.device->beginScene();
    (void)s.device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 1); // links once
    for (auto _ : state) {
        if (s.device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 1) != GFX_OK) {
            state.SkipWithError("the draw failed");
            break;
        }
    }
    // The tests check these results; the benchmark only times the calls.
    (void)s.device->endScene();
    (void)s.device->present(nullptr);
}
BENCHMARK(BM_DrawWithLinkedProgram);

void BM_FirstDrawOfNewShader(benchmark::State& state)
{
    ShaderScene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no headless GL device");
        return;
    }
    const std::vector<uint8_t> bytecode = assemble(vertexSource(11));
    // The tests check these results; the benchmark only times the calls.
    (void)s.device->beginScene();
    for (auto _ : state) {
        std::unique_ptr<GfxVertexShader> shader;
        // The tests check these results; the benchmark only times the calls.
        (void)s.device->createVertexShader(bytecode, &shader);
        (void)s.device->setVertexShader(shader.get());
        if (s.device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 1) != GFX_OK) {
            state.SkipWithError("the draw failed");
            break;
        }
        // The tests check these results; the benchmark only times the calls.
        (void)s.device->setVertexShader(nullptr);
    }
    // The tests check these results; the benchmark only times the calls.
    (void)s.device->endScene();
    (void)s.device->present(nullptr);
}
BENCHMARK(BM_FirstDrawOfNewShader)->Unit(benchmark::kMillisecond);

void BM_FrameOf500DrawsAcross10Programs(benchmark::State& state)
{
    ShaderScene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no headless GL device");
        return;
    }
    // The tests check these results; the benchmark only times the calls.
    (void)s.device->beginScene();
    for (const auto& shader : s.vertexShaders) { // link every pair before timing
        // The tests check these results; the benchmark only times the calls.
        (void)s.device->setVertexShader(shader.get());
        (void)s.device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 1);
    }
    // The tests check these results; the benchmark only times the calls.
    (void)s.device->endScene();
    float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    for (auto _ : state) {
        // The tests check these results; the benchmark only times the calls.
        (void)s.device->beginScene();
        for (int draw = 0; draw < 500; ++draw) {
            const int variant = draw % 10;
            color[0] = static_cast<float>(draw) / 500.0f;
            // The tests check these results; the benchmark only times the calls.
            (void)s.device->setVertexShader(s.vertexShaders[static_cast<size_t>(variant)].get());
            (void)s.device->setVertexShaderConstantF(4 + variant, color, 1);
            (void)s.device->setPixelShaderConstantF(0, color, 1);
            (void)s.device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 1);
        }
        // The tests check these results; the benchmark only times the calls.
        (void)s.device->endScene();
        (void)s.device->present(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_FrameOf500DrawsAcross10Programs)->Unit(benchmark::kMillisecond);

} // namespace
