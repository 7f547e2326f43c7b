// The light constants of 100 model elements: what a lit frame asks of each
// light for every element it draws.
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceEntry.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "scene/Light.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/KvLightDirect.h"
#include "scene/light/KvLightPoint.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace kv {
namespace {

// Times setupShaderLight for one light against a fixed set of element transforms, once with a
// point light and once with a direct light. Each benchmark only fills a stored light;
// lightConstants adopts it into a manager, creates a scene light from the resulting entry, then
// poses and rebuilds it. All of that happens before the timed loop, so the loop holds nothing but
// the constant set-up.
constexpr int32_t ELEMENTS = 100;

// Members are declared in dependency order: the database takes the paths, the context takes the
// database, lock and clocks, and the manager takes the context. Moving one up would hand it an
// object not yet constructed.
struct LightBenchGame {
    PathTable paths;
    ResourceDB database {paths};
    SpinLock loadingLock {5};
    TimeCore clocks;
    ResourceContext context {database, loadingLock, clocks};
    LightDataManager lights {context};
};

std::vector<PoseMatrix> elementInverses()
{
    std::vector<PoseMatrix> out;
    for (int32_t i = 0; i < ELEMENTS; ++i) {
        // Elements stand on a 10 by 10 grid, each turned a little further about y: element 37 is
        // at x 7, z 3 with angle 3.7.
        PoseMatrix world = PoseMatrix::translation({static_cast<float>(i % 10), 0.0f, static_cast<float>(i / 10)});
        world.rotation = PoseMatrix::fromAxisAngle(0.1f * static_cast<float>(i), {0.0f, 1.0f, 0.0f});
        out.push_back(world.inverse());
    }
    return out;
}

void lightConstants(benchmark::State& state, const KvLight& stored)
{
    LightBenchGame game;
    ResourceEntry* entry = game.lights.adoptLight("bench.lamp", stored);
    std::unique_ptr<Light> light = Light::create(*entry, "lamp", 1, false);
    light->setWorldPose(PoseMatrix::translation({5.0f, 3.0f, 5.0f}));
    light->rebuild(*light->data());
    const std::vector<PoseMatrix> inverses = elementInverses();
    LitMaterial material;
    LightShaderConstants constants;
    for (auto _ : state) {
        for (const PoseMatrix& inverse : inverses) {
            benchmark::DoNotOptimize(light->setupShaderLight(material, inverse, 0, constants));
            // The constants are an output argument, so they need their own guard to keep the
            // writes from being optimized away.
            benchmark::DoNotOptimize(constants);
        }
    }
    state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

void BM_PointLightConstants(benchmark::State& state)
{
    KvLight_POINT stored;
    stored.setRadius(8.0f);
    lightConstants(state, stored);
}
BENCHMARK(BM_PointLightConstants);

void BM_DirectLightConstants(benchmark::State& state)
{
    KvLight_DIRECT stored;
    stored.setRadius(2.0f);
    stored.setDistance(12.0f);
    lightConstants(state, stored);
}
BENCHMARK(BM_DirectLightConstants);

} // namespace
} // namespace kv
