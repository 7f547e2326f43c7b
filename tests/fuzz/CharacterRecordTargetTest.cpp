// The character record target on its seed, cut at every length and with
// every byte changed in turn: whatever the reader takes writes back as it
// reads and survives the frames after a load (the target traps otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(CharacterRecordTarget, TheSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"character record", writeCharacterRecordSeed, fuzzCharacterRecord}});
}

} // namespace
} // namespace kv::fuzz
