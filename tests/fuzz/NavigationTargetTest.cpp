// The navigation record targets on their seeds, cut at every length and with
// every byte changed in turn: whatever a reader takes writes back as it was
// read and survives a refresh (the targets trap otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(NavigationTargets, TheSeedsAndTheirMutantsRunThrough)
{
    runSeedsAndMutants({
        {"teleport", writeTeleportRecordSeed, fuzzTeleportRecord},
        {"path object", writePathObjectRecordSeed, fuzzPathObjectRecord},
        {"path line", writePathLineRecordSeed, fuzzPathObjectRecord},
    });
}

} // namespace
} // namespace kv::fuzz
