// The rain map targets on the engine's own seeds, cut at every length and
// with every byte changed in turn: what the readers take samples within its
// arrays and writes back to the same bytes (the targets trap otherwise).
#include "targets/FuzzTargets.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::fuzz {
namespace {

TEST(RainTargets, TheSeedsAndTheirMutantsRunThrough)
{
    ScopedLogger quiet;
    const struct {
        int32_t (*write)(DataStream&);
        FuzzFunction run;
    } targets[] = {{writeRainHeaderSeed, fuzzRainHeader}, {writeRainDataSeed, fuzzRainData}};
    for (const auto& t : targets) {
        MemoryStream seed;
        ASSERT_GT(t.write(seed), 0);
        const std::vector<uint8_t> bytes(seed.data(), seed.data() + seed.size());
        t.run(bytes);
        for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 64)
            t.run(std::span<const uint8_t>(bytes.data(), cut));
        for (size_t at = 0; at < bytes.size(); at += 1 + at / 256) {
            std::vector<uint8_t> changed = bytes;
            changed[at] ^= 0xA5;
            t.run(changed);
        }
    }
}

} // namespace
} // namespace kv::fuzz
