// The particle layer state's fuzz target on its own seed, cut at many
// lengths and with bytes changed in turn: whatever the reader takes runs a
// frame and writes back to bytes that read again the same (the target traps
// otherwise).
#include "targets/FuzzTargets.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::fuzz {
namespace {

TEST(ParticleLayerTarget, TheSeedAndItsMutantsRunThrough)
{
    ScopedLogger quiet;
    MemoryStream seed;
    ASSERT_GT(writeParticleLayerSeed(seed), 4 + 4 + 112 + 72 + 4 + 272);
    const std::vector<uint8_t> bytes(seed.data(), seed.data() + seed.size());
    fuzzParticleLayerState(bytes);
    // Every byte of the header, the cycle and the first point, then a stride
    // through the other points and the tail.
    std::vector<size_t> places;
    for (size_t at = 0; at < 470 && at < bytes.size(); ++at)
        places.push_back(at);
    for (size_t at = 470; at < bytes.size(); at += 37)
        places.push_back(at);
    for (const size_t at : places) {
        fuzzParticleLayerState(std::span<const uint8_t>(bytes.data(), at));
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 0xA5;
        fuzzParticleLayerState(changed);
        changed[at] = 0xFF;
        fuzzParticleLayerState(changed);
    }
}

} // namespace
} // namespace kv::fuzz
