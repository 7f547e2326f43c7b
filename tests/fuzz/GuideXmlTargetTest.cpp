// The guide XML target on its seed, cut at every length and with every byte
// changed in turn: whatever the document, the reader answers only from what
// it read.
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

namespace kv::fuzz {
namespace {

TEST(GuideXmlTarget, TheSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"guide", writeGuideXmlSeed, fuzzGuideXml}}, {0xA5, 0x20});
}

} // namespace
} // namespace kv::fuzz
