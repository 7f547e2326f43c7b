// The model data targets on their seeds, cut at every length and with every
// byte changed in turn: a file the reader takes writes back to files that
// read again the same (the targets trap otherwise).
#include "targets/FuzzTargets.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::fuzz {
namespace {

TEST(ModelDataTargets, TheSeedsAndTheirMutantsRunThrough)
{
    const struct {
        const char* what;
        int32_t (*writeSeed)(DataStream&);
        void (*target)(std::span<const uint8_t>);
    } cases[] = {
        {"header", writeModelHeaderSeed, fuzzModelHeader},
        {"data", writeModelDataSeed, fuzzModelData},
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
            std::vector<uint8_t> changed = bytes;
            changed[at] ^= 0xA5;
            c.target(changed);
        }
    }
}

} // namespace
} // namespace kv::fuzz
