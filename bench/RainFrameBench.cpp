// A frame of the scene rain over the default field of 49 cells on the null
// device (its recording off): the field gathered, the slots kept, and both
// passes' draws of every cell; with the camera standing (every mesh kept)
// and walking a cell a frame (seven meshes built each frame).
#include "BenchDevice.h"

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceKinds.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "core/volume/Intersection.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/batch/BatchTarget.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/texture/TextureManager.h"
#include "scene/kinds/KvRainMapData.h"
#include "scene/rain/SceneRain.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kv;
using namespace kv::platform;

// Cells along X and Z: the field and three columns to walk into.
constexpr int32_t RAIN_BENCH_WIDTH = 64;
constexpr int32_t RAIN_BENCH_HEIGHT = 7;

class RainBenchTarget final : public BatchTarget {
public:
    RainBenchTarget()
    {
        kv::bench::BenchDevice opened = kv::bench::openBenchDevice(false);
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
    }
    void bindTexture(TextureRef&, int32_t) override {}

    std::unique_ptr<GfxSystem> system;
    std::unique_ptr<GfxDevice> device;
    DXStreamDeclarations declarations;
    DeviceStateCache cache {declarations};
    ShaderCore shaderCore;
    bool ready = false;
};

// Every cell in view.
struct RainBenchView final : Intersection {
    int32_t type() const override { return INTERSECTION_BOX; }
    bool intersects(const Intersection&) const override { return true; }
    bool contains(const Vector3&) const override { return true; }
    void setPose(const PoseMatrix&) override {}
    void setPoseUniform(const PoseMatrix&, float) override {}
    void setPoseScaled(const PoseMatrix&, const Vector3&) override {}
    PoseMatrix pose() const override { return {}; }
    float radius() const override { return 0.0f; }
    int32_t write(DataStream&) const override { return 0; }
    int32_t read(DataStream&) override { return 0; }
};

// A rain frame over ground everywhere, at four samples per unit.
struct RainBenchScene {
    PathTable paths;
    ResourceDB database {paths};
    SpinLock loadingLock {5};
    TimeCore clocks;
    ResourceContext context {database, loadingLock, clocks};
    ResourceEntry entry {context, resourceType(RESOURCE_RAIN_MAP), {}};
    TextureManager textures {context, 0.0};
    RainBenchTarget target;
    RainSettings settings;
    RainBenchView view;
    KvRainMapData map {"bench"};
    SceneRain rain {entry};

    RainBenchScene()
    {
        (void)map.grid.fill({0.0f, 0.0f, 0.0f}, RAIN_BENCH_WIDTH, RAIN_BENCH_HEIGHT, map.setup.samplesPerUnit,
            [](float, float) { return 0.5f; });
        map.useDevice(target.batchBufferDevice());
        (void)map.allocateBuffers(&map.device());
    }
    void frame(float x)
    {
        RainFrame f {target, textures, settings, 2, false, false, true, Vector3 {x, 1.0f, 35.0f}, &view, "bench"};
        rain.drawMap(f, map);
    }
};

void BM_RainFrameStanding(benchmark::State& state)
{
    RainBenchScene scene;
    if (!scene.target.ready) {
        state.SkipWithError("no null device");
        return;
    }
    scene.frame(35.0f);
    for (auto _ : state)
        scene.frame(35.0f);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.map.cellSlots.size()));
}
BENCHMARK(BM_RainFrameStanding);

void BM_RainFrameWalking(benchmark::State& state)
{
    RainBenchScene scene;
    if (!scene.target.ready) {
        state.SkipWithError("no null device");
        return;
    }
    // A cell a frame along X, back to the start at the map's end.
    float x = 35.0f;
    for (auto _ : state) {
        scene.frame(x);
        x += 10.0f;
        if (x > static_cast<float>(RAIN_BENCH_WIDTH * 10 - 35))
            x = 35.0f;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.map.cellSlots.size()));
}
BENCHMARK(BM_RainFrameWalking);

} // namespace
