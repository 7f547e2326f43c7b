// Links at the rate the game uses them: 1,000 objects of a repository
// resolved by link, 1,000 models placed through their parent links, and one
// update of a scene of 1,000 stand-in models. A plain vector lookup of the
// same objects stands beside the resolution as its bare reference. Dead
// links are left out: each one logs, and the log would be what is timed.
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/thread/SpinLock.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/StandInObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t LINKED_OBJECTS = 1000;

// 1,000 stand-ins and the links to them.
struct LinkedObjects {
    LinkedObjects()
    {
        for (int32_t i = 0; i < LINKED_OBJECTS; ++i) {
            std::unique_ptr<GameObject> object =
                std::make_unique<StandInObject>(OBJECT_MODEL, "object_" + std::to_string(i), 0, 0);
            plain.push_back(object.get());
            links.emplace_back(objects.allocate(object));
        }
    }
    ~LinkedObjects() { objects.releaseAll(); }

    ScopedLogger log;
    ObjectRepository objects;
    std::vector<GameObjectLink> links;
    std::vector<GameObject*> plain;
};

void resolveLinks(benchmark::State& state)
{
    LinkedObjects linked;
    for (auto _ : state) {
        int32_t found = 0;
        for (const GameObjectLink link : linked.links)
            found += link.object() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * LINKED_OBJECTS);
}
BENCHMARK(resolveLinks)->Unit(benchmark::kMicrosecond);

void resolveLinksBareVector(benchmark::State& state)
{
    LinkedObjects linked;
    for (auto _ : state) {
        int32_t found = 0;
        for (const GameObjectLink link : linked.links) {
            const auto index = static_cast<size_t>(link.index());
            found += index >= 1 && index <= linked.plain.size() && linked.plain[index - 1] ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * LINKED_OBJECTS);
}
BENCHMARK(resolveLinksBareVector)->Unit(benchmark::kMicrosecond);

// 1,000 models following one model's bone.
void placeFollowers(benchmark::State& state)
{
    ScopedLogger log;
    ObjectRepository objects;
    Model master("master", PoseMatrix::translation({1.0f, 0.0f, 0.0f}));
    master.addBone("hand", PoseMatrix::translation({0.0f, 1.0f, 0.0f}));
    master.pushed = true;
    (void)objects.allocate(master);
    std::vector<std::unique_ptr<Model>> followers;
    for (int32_t i = 0; i < LINKED_OBJECTS; ++i) {
        followers.push_back(std::make_unique<Model>("follower_" + std::to_string(i),
            PoseMatrix::translation({0.0f, 0.0f, static_cast<float>(i)})));
        (void)objects.allocate(*followers.back());
        if (!followers.back()->link_object(&master, "master", "hand"))
            state.SkipWithError("link failed");
    }
    for (auto _ : state) {
        float sum = 0.0f;
        PoseMatrix placed;
        for (const auto& follower : followers) {
            (void)follower->getWorldPose(placed);
            sum += placed.origin.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * LINKED_OBJECTS);
    followers.clear();
    objects.releaseAll();
}
BENCHMARK(placeFollowers)->Unit(benchmark::kMicrosecond);

// One sub-step of the scene (simulate: its lists' schedules, the objects and
// the shadows' lists; update: the objects and its camera's cursor record)
// over 1,000 stand-in models.
void updateSceneOfModels(benchmark::State& state)
{
    ScopedLogger log;
    // The library's built-in light sets, without a package: the scene is
    // named so that its default light set, "selection_default", is one.
    PathTable paths;
    ResourceDB database(paths);
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{database, loadingLock, clocks};
    LightSetLibrary lightSets(context);
    lightSets.installDefaults();
    ObjectRepository objects;
    objects.setLightSets(&lightSets);
    Scene* scene = objects.scene(objects.createScene("selection"));
    for (int32_t i = 0; i < LINKED_OBJECTS; ++i)
        (void)scene->createModel("model", "model_" + std::to_string(i), PoseMatrix::translation({0.0f, 0.0f, 1.0f * i}));
    (void)scene->addLight("light", "light");
    if (!scene->initialize())
        state.SkipWithError("the scene is not set up");
    const CurrentTime time;
    for (auto _ : state) {
        (void)scene->simulate(time, 0);
        (void)scene->update(time, 0);
        log->clear();
    }
    state.SetItemsProcessed(state.iterations() * LINKED_OBJECTS);
    objects.releaseAll();
}
BENCHMARK(updateSceneOfModels)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kv
