// The physics data targets on their seeds, cut at every length and with
// every byte changed in turn: whatever a reader takes is used without
// reaching outside its own data (the targets trap otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(PhysicsTargets, TheSeedsAndTheirMutantsRunThrough)
{
    runSeedsAndMutants({
        {"physics header", writePhysicsHeaderSeed, fuzzPhysicsHeader},
        {"physics data", writePhysicsDataSeed, fuzzPhysicsData},
        {"surface source", writeSurfaceSourceSeed, fuzzSurfaceSource},
    });
}

} // namespace
} // namespace kv::fuzz
