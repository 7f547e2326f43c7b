// Waypoint lookups at the size of a large scene: 10,000 poses, found by name
// (a binary search) and by nearness under a name prefix (a pass over every
// pose). A third of the poses are triggers, which nearness passes over.
#include "core/log/Logger.h"
#include "scene/pose/KvPose.h"
#include "scene/waypoint/WaypointDataInstance.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t WAYPOINT_COUNT = 10000;

std::string waypointName(int32_t i)
{
    char name[16];
    std::snprintf(name, sizeof name, "wp%05d", i);
    return name;
}

// Built once: the import checks every name against the set, which takes a
// while at this size.
const WaypointDataInstance& largeSet()
{
    static const std::unique_ptr<WaypointDataInstance> set = [] {
        const ScopedLogger log;
        auto made = std::make_unique<WaypointDataInstance>();
        const KvPoseKind kinds[] = {KVPOSE_POINT, KVPOSE_MODEL, KVPOSE_TRIGGER};
        // Inserted out of order, as a source lists them.
        for (int32_t n = 0; n < WAYPOINT_COUNT; ++n) {
            const int32_t i = (n * 7919) % WAYPOINT_COUNT;
            std::unique_ptr<KvPose> pose = KvPose::create(kinds[i % 3]);
            pose->setName(waypointName(i));
            const float x = static_cast<float>(i % 100);
            const float z = static_cast<float>(i / 100);
            pose->pose = PoseMatrix::translation({x, 0.0f, z});
            (void)made->insert(std::move(pose));
        }
        return made;
    }();
    return *set;
}

void findByName(benchmark::State& state)
{
    const WaypointDataInstance& set = largeSet();
    std::vector<std::string> names;
    for (int32_t i = 0; i < WAYPOINT_COUNT; i += 10)
        names.push_back(waypointName(i));
    for (auto _ : state) {
        int32_t found = 0;
        for (const std::string& name : names)
            found += set.find(KVPOSE_ANY, name.c_str(), false) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(findByName)->Unit(benchmark::kMicrosecond);

void findNearestUnderPrefix(benchmark::State& state)
{
    const WaypointDataInstance& set = largeSet();
    // No prefix, one that admits a tenth of the poses, one that admits none.
    const char* const prefixes[] = {nullptr, "wp05", "gate"};
    const char* const prefix = prefixes[state.range(0)];
    const Vector3 from{50.5f, 0.0f, 50.5f};
    for (auto _ : state)
        benchmark::DoNotOptimize(set.findNearest(prefix, from));
    state.SetItemsProcessed(state.iterations() * WAYPOINT_COUNT);
}
BENCHMARK(findNearestUnderPrefix)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kv
