// Costs of the shader core: loading every program of the default package
// (15,809 keys; their constant tables are read at a program's first use) on
// the null device, and
// a frame of 500 draws on the GL device (Mesa's software rasterizer) that
// each select one of 10 permutations of the dynamic set through apply, set
// its constants through their bindings and commit.
#include "BenchDevice.h"

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace kv;
using namespace kv::platform;

// The package's folder as the path table's executable folder.
PathTable packagePaths()
{
    PathTable paths;
    paths.set(PATH_EXECUTABLE_FOLDER, std::filesystem::path(KV_SHADER_PACKAGE).parent_path().string());
    return paths;
}

// The process's peak resident memory in MB (VmHWM), 0 where /proc has none.
double peakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
    }
    return 0;
}

// One load per repetition, each reported: the first is the start-up's cost
// (a heap that has not grown yet; run the benchmark alone with
// --benchmark_filter=BM_ShaderCoreInitialize for a cold process), the later
// ones reuse the memory the earlier ones freed. peak_MB: the process's peak
// resident memory after the load.
void BM_ShaderCoreInitialize(benchmark::State& state)
{
    bench::BenchDevice null = bench::openBenchDevice(false);
    DXStreamDeclarations declarations;
    DeviceStateCache cache(declarations);
    cache.reset(null.device.get(), false);
    PathTable paths = packagePaths();
    ScopedLogger quiet;
    for (auto _ : state) {
        ShaderCore core;
        core.useStateCache(&cache);
        if (!core.initialize(paths, false, false)) {
            state.SkipWithError("the default package does not load");
            return;
        }
        benchmark::DoNotOptimize(core.programCount());
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_ShaderCoreInitialize)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// Ten lit and unlit permutations a scene's surfaces might use.
std::array<MultyShaderDynamic20::Setup, 10> permutations()
{
    std::array<MultyShaderDynamic20::Setup, 10> setups {};
    const std::array<std::array<int32_t, 3>, 10> flags {{{AMBIENT_BASE, LIGHT_NONE, 0}, {AMBIENT_BASE, LIGHT_POINT, 0},
        {AMBIENT_BASE, LIGHT_DIRECT, 0}, {AMBIENT_LM, LIGHT_NONE, 0}, {AMBIENT_LM, LIGHT_POINT, 0},
        {AMBIENT_BASE, LIGHT_NONE, 2}, {AMBIENT_BASE, LIGHT_POINT, 2}, {AMBIENT_TILE, LIGHT_NONE, 0},
        {AMBIENT_TILE, LIGHT_POINT, 0}, {AMBIENT_NO, LIGHT_POINT, 0}}};
    for (size_t i = 0; i < setups.size(); ++i) {
        setups[i].ambient = flags[i][0];
        setups[i].light = flags[i][1];
        setups[i].bones = flags[i][2];
    }
    return setups;
}

void BM_FrameOf500DrawsThroughApplyAndCommit(benchmark::State& state)
{
    bench::BenchDevice gl = bench::openBenchDevice(true);
    if (!gl.device) {
        state.SkipWithError("no headless GL device");
        return;
    }
    GfxDevice& device = *gl.device;
    DXStreamDeclarations declarations;
    DeviceStateCache cache(declarations);
    cache.reset(&device, false);
    cache.applyDefaults(false);
    ShaderCore core;
    core.useStateCache(&cache);
    PathTable paths = packagePaths();
    {
        ScopedLogger quiet;
        if (!core.initialize(paths, false, false)) {
            state.SkipWithError("the default package does not load");
            return;
        }
    }
    // One small triangle with what every surface program reads.
    const std::vector<GfxVertexElement> elements {
        {0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
        {0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0},
        {0, 24, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
        {0, 32, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_BINORMAL, 0},
        {0, 44, GFX_DECLTYPE_UBYTE4, 0, GFX_DECLUSAGE_BLENDINDICES, 0},
        {0, 48, GFX_DECLTYPE_FLOAT4, 0, GFX_DECLUSAGE_BLENDWEIGHT, 0},
    };
    std::unique_ptr<GfxVertexDeclaration> declaration;
    std::unique_ptr<GfxVertexBuffer> buffer;
    std::array<float, 48> vertices {};
    const std::array<std::array<float, 2>, 3> corners {{{-0.1f, 0.1f}, {0.1f, 0.1f}, {-0.1f, -0.1f}}};
    for (size_t i = 0; i < 3; ++i) {
        vertices[i * 16] = corners[i][0];
        vertices[i * 16 + 1] = corners[i][1];
        vertices[i * 16 + 2] = 0.5f;
        vertices[i * 16 + 5] = -1.0f;
    }
    // The tests check these results; the benchmark only times the calls.
    (void)device.createVertexDeclaration(elements, &declaration);
    (void)device.createVertexBuffer(sizeof(vertices), GFX_USAGE_WRITEONLY, GFX_POOL_DEFAULT, &buffer);
    void* data = nullptr;
    if (!buffer || !gfxSucceeded(buffer->lock(0, sizeof(vertices), &data, 0))) {
        state.SkipWithError("no vertex buffer");
        return;
    }
    std::memcpy(data, vertices.data(), sizeof(vertices));
    (void)buffer->unlock();

    const std::array<MultyShaderDynamic20::Setup, 10> setups = permutations();
    const auto frame = [&](int32_t draws) {
        (void)device.beginScene();
        for (int32_t draw = 0; draw < draws; ++draw) {
            core.dynamic().setup() = setups[static_cast<size_t>(draw % 10)];
            core.dynamic().apply(core);
            if (ShaderProgram* vertex = core.currentVertexProgram()) {
                GfxMatrix world;
                world.at(3, 0) = static_cast<float>(draw % 20) * 0.09f - 0.9f;
                if (VertexData* binding = vertex->binding(SV_WORLD_VIEW_PROJECTION))
                    binding->setMatrix(world, MATRIX_PLAIN);
            }
            if (ShaderProgram* pixel = core.currentPixelProgram())
                if (VertexData* ambient = pixel->binding(SV_COLOR_AMBIENT))
                    ambient->setValues(static_cast<float>(draw) / 500.0f, 0.5f, 0.25f, 1.0f);
            core.commitPrograms(false);
            cache.commit();
            (void)device.setVertexDeclaration(declaration.get());
            (void)device.setStreamSource(0, buffer.get(), 0, 64);
            (void)device.drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 1);
        }
        (void)device.endScene();
        (void)device.present(nullptr);
    };
    frame(10); // the first use of each pair links its GL program
    for (auto _ : state)
        frame(500);
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_FrameOf500DrawsThroughApplyAndCommit)->Unit(benchmark::kMillisecond);

} // namespace
