// The animation instance and channel record targets over the engine's own
// seeds, cut at every length and with bytes changed in turn: whatever the
// readers take writes back to bytes that read again the same, and what they
// refuse leaves nothing behind (the targets trap otherwise).
#include "targets/FuzzTargets.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::fuzz {
namespace {

struct RecordTarget {
    const char* name;
    int32_t (*seed)(DataStream&);
    void (*run)(std::span<const uint8_t>);
};

TEST(AnimationRecordTargets, TheSeedsAndTheirMutantsRunThrough)
{
    ScopedLogger quiet;
    const RecordTarget targets[] = {
        {"instance", writeAnimationInstanceSeed, fuzzAnimationInstanceRecord},
        {"channel", writeAnimationChannelSeed, fuzzAnimationChannelRecord},
    };
    for (const RecordTarget& target : targets) {
        SCOPED_TRACE(target.name);
        MemoryStream seed;
        ASSERT_GT(target.seed(seed), 0);
        const std::vector<uint8_t> bytes(seed.data(), seed.data() + seed.size());
        target.run(bytes);
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            target.run(std::span<const uint8_t>(bytes.data(), cut));
        for (size_t at = 0; at < bytes.size(); at += 3) {
            std::vector<uint8_t> changed = bytes;
            changed[at] ^= 0xA5;
            target.run(changed);
        }
    }
}

} // namespace
} // namespace kv::fuzz
