// The lip-sync targets on their seeds, cut at every length and with every
// byte changed in turn: whatever a reader takes is a track with frames and a
// usable rate, or a morph that writes back as it was read (the targets trap
// otherwise).
#include "targets/FuzzTargets.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::fuzz {
namespace {

TEST(MorphTargets, TheSeedsAndTheirMutantsRunThrough)
{
    const struct {
        const char* what;
        int32_t (*writeSeed)(DataStream&);
        void (*target)(std::span<const uint8_t>);
    } cases[] = {
        {"lip", writeMorphLipSeed, fuzzMorphLip},
        {"trk", writeMorphTrackSeed, fuzzMorphTrack},
        {"record", writeMorphRecordSeed, fuzzMorphRecord},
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
