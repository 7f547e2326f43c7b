// The dialog save record target on its seed, cut at every length and with
// every byte changed in turn: what the reader takes writes back as it reads,
// and what it refuses leaves nothing behind (the target traps otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(DialogRecordTarget, TheSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"dialog save record", writeDialogSaveRecordSeed, fuzzDialogSaveRecord}});
}

} // namespace
} // namespace kv::fuzz
