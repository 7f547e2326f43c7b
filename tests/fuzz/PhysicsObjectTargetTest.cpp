// The physics object and blend-set record targets on their seeds, cut at
// every length and with every byte changed in turn: whatever a reader takes
// writes back to bytes that read the same (the targets trap otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(PhysicsObjectTargets, TheSeedsAndTheirMutantsRunThrough)
{
    runSeedsAndMutants({
        {"blend set", writeBlendSetSeed, fuzzBlendSetRecord},
        {"physics model", writePhysicsModelSeed, fuzzPhysicsModelRecord},
        {"physics trigger", writePhysicsTriggerSeed, fuzzPhysicsTriggerRecord},
    });
}

} // namespace
} // namespace kv::fuzz
