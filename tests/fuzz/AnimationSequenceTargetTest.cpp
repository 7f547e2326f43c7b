// The animation sequence targets over the engine's own seed and texts, cut
// at every length and with bytes changed in turn: whatever the parser or the
// record reader takes writes back to bytes that read again the same (the
// targets trap otherwise).
#include "targets/FuzzTargets.h"

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::fuzz {
namespace {

TEST(AnimationSequenceTargets, TheRecordSeedAndItsMutantsRunThrough)
{
    ScopedLogger quiet;
    MemoryStream seed;
    ASSERT_GT(writeAnimationSequenceSeed(seed), 0);
    const std::vector<uint8_t> bytes(seed.data(), seed.data() + seed.size());
    fuzzAnimationSequenceRecord(bytes);
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        fuzzAnimationSequenceRecord(std::span<const uint8_t>(bytes.data(), cut));
    for (size_t at = 0; at < bytes.size(); at += 3) {
        std::vector<uint8_t> changed = bytes;
        changed[at] ^= 0xA5;
        fuzzAnimationSequenceRecord(changed);
    }
}

TEST(AnimationSequenceTargets, TextsAndTheirCutsRunThrough)
{
    ScopedLogger quiet;
    const std::vector<std::string> texts = {" ^ *0.5[walk] &0.3[limp]\n#0.2[x0.5 -jump x2,1.5] [sit] &",
        "[walk] &0.6[limp] &0.6[run]", "[x* walk] [walk,2] [pose]", "&[walk] & &", std::string(3000, ' ') + "[walk",
        "[" + std::string(200, 'w') + "]", std::string("[walk]\0[run]", 12)};
    for (const std::string& text : texts) {
        for (size_t cut = 0; cut <= text.size(); ++cut)
            fuzzAnimationSequenceText(std::span(reinterpret_cast<const uint8_t*>(text.data()), cut));
    }
}

} // namespace
} // namespace kv::fuzz
