// Compiled waypoint sets (.wp): a count and the binary pose records in name
// order. What was read is looked up by every name and by nearness, and
// written again in both forms, as the engine's lookups and writers do.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "scene/waypoint/WaypointDataInstance.h"

#include <memory>

namespace kv::fuzz {

void fuzzWaypointFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<WaypointDataInstance> set;
    if (WaypointDataInstance::create(stream, set) < 0 || !set)
        return;
    for (int32_t i = 0; i < set->count(); ++i) {
        const KvPose& pose = set->at(i);
        // The reader keeps the names in order, so every name is found again
        // (an empty name never is, by design).
        if (!pose.name().empty() && set->find(KVPOSE_ANY, pose.name().c_str(), false) != &pose)
            __builtin_trap();
        (void)set->findNearest(pose.name().c_str(), pose.pose.origin);
    }
    MemoryStream file;
    (void)set->write(file);
    MemoryStream text;
    (void)set->print(text);
}

} // namespace kv::fuzz
