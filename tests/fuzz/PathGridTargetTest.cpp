// The path-grid target on its seed, cut at every length and with every byte
// changed in turn: whatever the reader takes is searched without a step
// outside the grid (the target traps otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(PathGridTargets, TheSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"grid", writePathGridSeed, fuzzPathGridFile}});
}

} // namespace
} // namespace kv::fuzz
