// The screen-action targets on their seeds: the .as file cut at every length
// and with every byte changed in turn; its text source, 50 KB of rows, cut
// and changed throughout its field lines and at a stride through its rows.
#include "SeedMutants.h"
#include "targets/FuzzTargets.h"

#include <string>

namespace kv::fuzz {
namespace {

TEST(ScreenActionTargets, TheFileSeedAndItsMutantsRunThrough)
{
    runSeedsAndMutants({{"file", writeScreenActionFileSeed, fuzzScreenActionFile}});
}

TEST(ScreenActionTargets, TheTextSeedAndItsMutantsRunThrough)
{
    ScopedLogger quiet;
    MemoryStream seed;
    ASSERT_GT(writeScreenActionTextSeed(seed), 0);
    const std::vector<uint8_t> bytes(seed.data(), seed.data() + seed.size());
    fuzzScreenActionText(bytes);
    // The screen, grid and field lines and the first rows, then a stride.
    const size_t head = std::min<size_t>(bytes.size(), 1200);
    for (size_t at = 0; at < bytes.size(); at += at < head ? 1 : 997) {
        fuzzScreenActionText(std::span<const uint8_t>(bytes.data(), at));
        for (const uint8_t flip : {0xA5, 0x20, 0x01}) {
            std::vector<uint8_t> changed = bytes;
            changed[at] ^= flip;
            fuzzScreenActionText(changed);
        }
    }
}

} // namespace
} // namespace kv::fuzz
