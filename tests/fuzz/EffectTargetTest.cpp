// The particle effect's fuzz target on its own seed, cut at many lengths and
// with bytes changed in turn: an effect the reader takes writes back to
// bytes that read again the same (the target traps otherwise).
#include "targets/FuzzTargets.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::fuzz {
namespace {

TEST(EffectTarget, TheSeedAndItsMutantsRunThrough)
{
    ScopedLogger quiet;
    MemoryStream seed;
    ASSERT_GT(writeEffectSeed(seed), 0);
    const std::vector<uint8_t> bytes(seed.data(), seed.data() + seed.size());
    fuzzEffectFile(bytes);
    // Every byte of the effect's header and a layer's first fields, then a
    // stride through the layers' curves and blocks.
    std::vector<size_t> places;
    for (size_t at = 0; at < 120 && at < bytes.size(); ++at)
        places.push_back(at);
    for (size_t at = 120; at < bytes.size(); at += 401)
        places.push_back(at);
    for (const size_t at : places) {
        fuzzEffectFile(std::span<const uint8_t>(bytes.data(), at));
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 0xA5;
        fuzzEffectFile(changed);
        changed[at] = 0xFF;
        fuzzEffectFile(changed);
    }
}

} // namespace
} // namespace kv::fuzz
