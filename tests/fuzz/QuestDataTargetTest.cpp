// The quest file target on its seed, cut at every length and with every byte
// changed in turn: whatever the reader takes builds contexts whose lookups
// find what they hold (the target traps otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(QuestDataTargets, TheSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"quest", writeQuestSeed, fuzzQuestFile}});
}

} // namespace
} // namespace kv::fuzz
