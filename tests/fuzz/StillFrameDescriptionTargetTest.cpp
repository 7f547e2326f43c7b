// The still-frame description target on its seed, cut at every length and
// with every byte changed in turn: whatever a variable file describes, the
// loader builds or refuses it without reaching outside its data.
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(StillFrameDescriptionTarget, TheSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"description", writeStillFrameDescriptionSeed, fuzzStillFrameDescription}}, {0xA5});
}

} // namespace
} // namespace kv::fuzz
