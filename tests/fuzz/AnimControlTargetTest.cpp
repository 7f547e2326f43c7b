// The animation control targets on their seeds, cut at every length and with
// every byte changed in turn: whatever a reader takes is scored without
// shifting by a value outside its kind (the sanitizers see it) or reaching
// outside its own data (the targets trap otherwise).
#include "targets/FuzzTargets.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::fuzz {
namespace {

TEST(AnimControlTargets, TheSeedsAndTheirMutantsRunThrough)
{
    const struct {
        const char* what;
        int32_t (*writeSeed)(DataStream&);
        void (*target)(std::span<const uint8_t>);
    } cases[] = {
        {"rules map", writeAnimRulesSeed, fuzzAnimRulesFile},
        {"control record", writeAnimControlSeed, fuzzAnimControlRecord},
    };
    ScopedLogger quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream seed;
        ASSERT_GT(c.writeSeed(seed), 0);
        const std::vector<uint8_t> bytes(seed.data(), seed.data() + seed.size());
        c.target(bytes);
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            c.target(std::span<const uint8_t>(bytes.data(), cut));
        for (size_t at = 0; at < bytes.size(); ++at) {
            for (const uint8_t flip : {0xA5, 0x80, 0x01}) {
                std::vector<uint8_t> changed = bytes;
                changed[at] ^= flip;
                c.target(changed);
            }
        }
    }
}

} // namespace
} // namespace kv::fuzz
