// The model data targets on their seeds, cut at every length and with every
// byte changed in turn: a file the reader takes writes back to files that
// read again the same (the targets trap otherwise).
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(ModelDataTargets, TheSeedsAndTheirMutantsRunThrough)
{
    runSeedsAndMutants({
        {"header", writeModelHeaderSeed, fuzzModelHeader},
        {"data", writeModelDataSeed, fuzzModelData},
    }, {0xA5});
}

} // namespace
} // namespace kv::fuzz
