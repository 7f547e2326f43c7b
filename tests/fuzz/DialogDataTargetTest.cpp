// The dialog file target on its seed, cut at every length and with every
// byte changed in turn: whatever the reader takes writes back to the same
// package and bytes (the target traps otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(DialogDataTargets, TheSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"dialog", writeDialogSeed, fuzzDialogFile}});
}

} // namespace
} // namespace kv::fuzz
