// The prefetch helpers name each cache line of a range and no other line,
// wherever the range starts on its first line.
#include "core/memory/CachePrefetch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace kv {
namespace {

TEST(CachePrefetchTest, EveryLineOfARangeIsNamedAndNoOther)
{
    struct Case {
        size_t offset; // from the start of a line
        size_t bytes;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, "nothing"},
        {17, 0, "nothing, off a line's start"},
        {0, 1, "one byte"},
        {63, 1, "the last byte of a line"},
        {63, 2, "two bytes across a line's end"},
        {0, 64, "exactly a line"},
        {1, 64, "a line's worth across two lines"},
        {60, 8, "a small member across a line's end"},
        {0, 65, "one byte past a line"},
        {8, 120, "two lines' worth, ending on a line's last byte"},
        {4, 328, "a long run of members"},
        {56, 1224, "a large member over many lines"},
    };
    // The alignment puts buffer[0] on a line's start, so a case's offset is also its position
    // within its first line. The 32 lines hold the longest case, which ends at byte 56 + 1224 =
    // 1280.
    alignas(CACHE_LINE_BYTES) static char buffer[CACHE_LINE_BYTES * 32];
    const auto base = reinterpret_cast<uintptr_t>(buffer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uintptr_t from = base + c.offset;
        std::vector<uintptr_t> named;
        forEachCacheLine(buffer + c.offset, c.bytes, [&](uintptr_t address) { named.push_back(address); });

        std::set<uintptr_t> expected;
        for (uintptr_t address = from; address < from + c.bytes; ++address)
            expected.insert(address / CACHE_LINE_BYTES);
        std::set<uintptr_t> lines;
        for (const uintptr_t address : named) {
            EXPECT_GE(address, from) << "an address before the range";
            EXPECT_LT(address, from + c.bytes) << "an address past the range";
            lines.insert(address / CACHE_LINE_BYTES);
        }
        EXPECT_EQ(lines, expected);
        // One address more than there are lines is allowed, so the last line may be named twice:
        // {1, 64} touches two lines and may give three addresses.
        EXPECT_LE(named.size(), expected.size() + 1) << "a line named more than once besides the last";
    }
}

} // namespace
} // namespace kv
