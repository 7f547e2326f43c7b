// One fixed sub-step of a scene's models as the scene runs it: the schedules
// move on, then simulate and update reach 1,000 stand-in models, free ones
// first and then the one in ten that follows another, each by link with its
// phase flags. The same virtual calls over a plain vector of the models
// stand beside it as the bare reference: the difference is what links,
// parent tests and phase flags cost.
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/SceneObjectLists.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t SCHEDULED_MODELS = 1000;
// Every tenth model follows the model before it.
constexpr int32_t FOLLOWER_EVERY = 10;

struct ScheduledModels {
    ScheduledModels()
    {
        for (int32_t i = 0; i < SCHEDULED_MODELS; ++i) {
            models.push_back(std::make_unique<Model>("model_" + std::to_string(i),
                PoseMatrix::translation({0.0f, 0.0f, static_cast<float>(i)})));
            Model& model = *models.back();
            const GameObjectLink link(objects.allocate(model));
            if (i % FOLLOWER_EVERY == FOLLOWER_EVERY - 1)
                model.parentLink.parent = lists.models.at(i - 1);
            lists.models.append(link);
        }
    }
    ~ScheduledModels()
    {
        models.clear();
        objects.releaseAll();
    }

    ScopedLogger log;
    ObjectRepository objects;
    SceneObjectLists lists;
    std::vector<std::unique_ptr<Model>> models;
};

void simulateAndUpdateModels(benchmark::State& state)
{
    ScheduledModels scene;
    const CurrentTime time;
    for (auto _ : state) {
        scene.lists.advanceSchedules(true);
        bool answered = scene.lists.forwardToAll(time, true, SceneOperation::Simulate, false);
        answered = scene.lists.forwardToAll(time, true, SceneOperation::Update, false) && answered;
        benchmark::DoNotOptimize(answered);
    }
    if (scene.log->recordCount() != 0)
        state.SkipWithError("the pass logged");
    state.SetItemsProcessed(state.iterations() * SCHEDULED_MODELS);
}
BENCHMARK(simulateAndUpdateModels)->Unit(benchmark::kMicrosecond);

void simulateAndUpdateModelsBareVector(benchmark::State& state)
{
    ScheduledModels scene;
    std::vector<GameObject*> plain;
    for (const auto& model : scene.models)
        plain.push_back(model.get());
    const CurrentTime time;
    for (auto _ : state) {
        bool answered = true;
        for (GameObject* object : plain)
            answered = object->simulate(time, 0) && answered;
        for (GameObject* object : plain)
            answered = object->update(time, 0) && answered;
        benchmark::DoNotOptimize(answered);
    }
    state.SetItemsProcessed(state.iterations() * SCHEDULED_MODELS);
}
BENCHMARK(simulateAndUpdateModelsBareVector)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kv
