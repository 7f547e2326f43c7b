// The scene's screen-action record target on its seed: cut at every length
// and with every byte changed in turn.
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(SceneActionInstanceTargets, TheRecordSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"record", writeSceneActionInstanceSeed, fuzzSceneActionInstanceRecord}});
}

} // namespace
} // namespace kv::fuzz
