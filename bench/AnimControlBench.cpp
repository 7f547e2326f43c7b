// Choosing animations by rules: a control applies a map of 200 stance rules
// (masks of one to all values per kind, so that a state fits many of them
// at different scores) each time its movement switches between walk and
// run. The rules' sequences hold no items, so what is timed is the scoring
// and the choice, not the channel.
#include "BenchModelScene.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceEntry.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "model/Model.h"
#include "model/anim/AnimControl.h"
#include "model/anim/AnimCtrlRulesManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace kv {
namespace {

constexpr int32_t RULES = 200;

class RulesScene final : public NullModelSceneHost {
public:
    explicit RulesScene(AnimCtrlRulesManager& rules) : rules_(rules) {}
    AnimCtrlRulesManager* animationRules() override { return &rules_; }

private:
    AnimCtrlRulesManager& rules_;
};

std::unique_ptr<AnimCtrlRulesData> makeRules()
{
    auto map = std::make_unique<AnimCtrlRulesData>();
    map->name = "crowd";
    for (int32_t i = 0; i < RULES; ++i) {
        AnimControlRule rule;
        for (int32_t kind = 0; kind < AC_KIND_COUNT; ++kind) {
            const int32_t count = animControlValueCount(kind);
            // Every other rule allows every value of a kind, the others one
            // or two values that shift with the rule's index.
            const uint32_t all = (1u << count) - 1u;
            const uint32_t some = (1u << ((i + kind) % count)) | (1u << ((i / 2 + kind) % count));
            rule.masks[static_cast<size_t>(kind)] = (i + kind) % 2 == 0 ? all : some;
        }
        map->rules[AC_KIND_STANCE].push_back(rule);
    }
    return map;
}

void BM_AnimControlApplyRules(benchmark::State& state)
{
    ScopedLogger quiet;
    PathTable paths;
    ResourceDB database {paths};
    SpinLock loadingLock {5};
    TimeCore clocks;
    ResourceContext context {database, loadingLock, clocks};
    AnimCtrlRulesManager rules {context};
    ResourceEntry* entry = rules.findOrCreate("crowd", false);
    if (!entry) {
        state.SkipWithError("no rules entry");
        return;
    }
    entry->slot().setData(makeRules());
    entry->slot().clearFlags(SLOT_UNAVAILABLE);
    entry->slot().setFlags(SLOT_HEADER | SLOT_DATA);
    RulesScene scene {rules};
    Model model("walker", PoseMatrix::identity());
    model.setSceneHost(&scene);
    AnimControl control(model);
    if (!control.setRulesMap("crowd")) {
        state.SkipWithError("no rules map");
        return;
    }
    control.enable(true);
    control.state.stance = AC_STANCE_STAND;
    control.state.look = AC_LOOK_MIDDLE;
    bool run = false;
    for (auto _ : state) {
        run = !run;
        (void)AnimControl::setMovement(control.state, run ? AC_MOVEMENT_RUN : AC_MOVEMENT_WALK);
        benchmark::DoNotOptimize(control.applyRules());
        benchmark::DoNotOptimize(control.ruleIndex[0]);
    }
    state.SetItemsProcessed(state.iterations() * RULES);
}
BENCHMARK(BM_AnimControlApplyRules);

} // namespace
} // namespace kv
