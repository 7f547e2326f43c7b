// The animation control targets on their seeds, cut at every length and with
// every byte changed in turn: whatever a reader takes is scored without
// shifting by a value outside its kind (the sanitizers see it) or reaching
// outside its own data (the targets trap otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(AnimControlTargets, TheSeedsAndTheirMutantsRunThrough)
{
    runSeedsAndMutants({
        {"rules map", writeAnimRulesSeed, fuzzAnimRulesFile},
        {"control record", writeAnimControlSeed, fuzzAnimControlRecord},
    });
}

} // namespace
} // namespace kv::fuzz
