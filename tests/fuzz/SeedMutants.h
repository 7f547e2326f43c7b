// Runs fuzz targets on their writers' seeds, on every cut of each seed and
// on each seed with every byte changed in turn: a target traps on what its
// reader must never do, so a test that returns has seen none of it.
#pragma once

#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace kv::fuzz {

struct SeededTarget {
    const char* what;
    int32_t (*writeSeed)(DataStream&);
    void (*target)(std::span<const uint8_t>);
};

// `flips` are the masks each byte is changed by, one mutant each.
inline void runSeedsAndMutants(std::initializer_list<SeededTarget> targets,
    std::initializer_list<uint8_t> flips = {0xA5, 0x80, 0x01})
{
    ScopedLogger quiet;
    for (const SeededTarget& c : targets) {
        SCOPED_TRACE(c.what);
        MemoryStream seed;
        ASSERT_GT(c.writeSeed(seed), 0);
        const std::vector<uint8_t> bytes(seed.data(), seed.data() + seed.size());
        c.target(bytes);
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            c.target(std::span<const uint8_t>(bytes.data(), cut));
        for (size_t at = 0; at < bytes.size(); ++at) {
            for (const uint8_t flip : flips) {
                std::vector<uint8_t> changed = bytes;
                changed[at] ^= flip;
                c.target(changed);
            }
        }
    }
}

} // namespace kv::fuzz
