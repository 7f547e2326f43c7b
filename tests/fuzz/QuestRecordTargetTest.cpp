// The quest save record target on its seed, cut at every length and with
// every byte changed in turn: whatever the reader takes writes back as it
// reads and survives the frames after a load (the target traps otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(QuestRecordTarget, TheSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"quest save record", writeQuestSaveRecordSeed, fuzzQuestSaveRecord}});
}

} // namespace
} // namespace kv::fuzz
