// The controller record target on its boat seeds, cut at every length and
// with every byte changed in turn: whatever the reader takes writes back as
// it was read and swims on (the target traps otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(BoatRecordTargets, TheSeedsAndTheirMutantsRunThrough)
{
    runSeedsAndMutants({
        {"swimming boat", writeBoatControllerSeed, fuzzControllerRecord},
        {"idle boat", writeIdleBoatControllerSeed, fuzzControllerRecord},
    });
}

} // namespace
} // namespace kv::fuzz
