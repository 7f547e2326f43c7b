// A dialog line's animation sequence: ten items with marks, numbers, partial
// weights and a reverse, parsed against animations whose headers are loaded.
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "model/anim/AnimationDataManager.h"
#include "model/anim/AnimationSequence.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

namespace kv {
namespace {

// Each bracket pair is one item, ten in all. Every animation named here needs an entry in the
// setup list below, so a new name has to be added in both places.
constexpr std::string_view TEN_ITEMS = "^ *0.5[walk] &0.3[limp] [x0.5 turn_left x2,1.2] #[jump] 0.2[-land] "
                                       "[talk 3] &0.25[nod] &0.25[shrug] [x* idle_talk x4] 0.8[wave ,0.9]";

void BM_AnimationSequenceParseTenItems(benchmark::State& state)
{
    ScopedLogger quiet;
    PathTable paths;
    ResourceDB database{paths};
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{database, loadingLock, clocks};
    AnimationDataManager animations{context};
    // Registering the entries before the timing loop keeps their creation out of the measured
    // time.
    for (const char* name : {"walk", "limp", "turn_left", "jump", "land", "talk", "nod", "shrug", "idle_talk", "wave"}) {
        ResourceEntry* const entry = animations.findOrCreate(name, false);
        auto data = std::make_unique<KvAnimData>();
        data->frameCount = 50;
        entry->slot().setData(std::move(data));
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        // Only the header flag is set, not SLOT_DATA, since nothing beyond a frame count of 50 is
        // filled in.
        entry->slot().setFlags(SLOT_HEADER);
    }
    AnimationSequence sequence;
    for (auto _ : state) {
        // The same sequence object is parsed into on every pass, so later passes start from one
        // that already holds a result.
        if (!AnimationSequence::parse(sequence, TEN_ITEMS, animations))
            state.SkipWithError("the sequence did not parse");
        benchmark::DoNotOptimize(sequence.items.data());
    }
    // The 10 is the item count of TEN_ITEMS and must change with it, or the reported items per
    // second will be off.
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_AnimationSequenceParseTenItems);

} // namespace
} // namespace kv
