// The animation file targets on their seeds, cut at every length and with
// every byte changed in turn: whatever a reader takes plays without reaching
// outside its own data (the targets trap otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(AnimationTargets, TheSeedsAndTheirMutantsRunThrough)
{
    runSeedsAndMutants({
        {"animation", writeAnimationSeed, fuzzAnimationFile},
        {"events", writeAnimationEventsSeed, fuzzAnimationEvents},
        {"map", writeAnimationMapSeed, fuzzAnimationMap},
    });
}

} // namespace
} // namespace kv::fuzz
