// The controller record target on its seeds, cut at every length and with
// every byte changed in turn: whatever the readers take writes back as it
// reads and survives the frames after a load (the target traps otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(ControllerRecordTarget, TheSeedsAndTheirMutantsRunThrough)
{
    runSeedsAndMutants({{"target slots", writeControllerTargetsSeed, fuzzControllerRecord},
        {"position controller", writePositionControllerSeed, fuzzControllerRecord}});
}

} // namespace
} // namespace kv::fuzz
