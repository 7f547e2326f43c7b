// The model record's fuzz target on its own seed, cut at every length and
// with every byte changed in turn: a record the reader takes writes back to
// bytes that read again the same (the target traps otherwise).
#include "targets/FuzzTargets.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::fuzz {
namespace {

TEST(ModelRecordTarget, TheSeedAndItsMutantsRunThrough)
{
    ScopedLogger quiet;
    MemoryStream seed;
    ASSERT_GT(writeModelRecordSeed(seed), 0);
    const std::vector<uint8_t> bytes(seed.data(), seed.data() + seed.size());
    fuzzModelRecord(bytes);
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        fuzzModelRecord(std::span<const uint8_t>(bytes.data(), cut));
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 0xA5;
        fuzzModelRecord(changed);
    }
}

} // namespace
} // namespace kv::fuzz
