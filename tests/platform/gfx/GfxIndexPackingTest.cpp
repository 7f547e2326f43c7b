/*
 * Checks that 32-bit indices are packed into 16 bits only when they all fit.
 */
#include "platform/gfx/GfxIndexPacking.h"
#include "platform/log/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::platform {
namespace {

TEST(GfxIndexPackingTest, IndicesAbove65535AreRefusedNotCut)
{
    RecordingLogSink log;
    const std::vector<uint32_t> fitting {1, 2, 65535};
    // The filler 7 differs from the expected values, so an unwritten element would show.
    std::vector<uint16_t> packed(3, 7);
    ASSERT_TRUE(gfxPackIndices16(fitting.data(), 3, packed.data()));
    EXPECT_EQ(packed, (std::vector<uint16_t> {1, 2, 65535}));

    // Cutting 65537 to 1 would draw the wrong vertex; nothing is written.
    const std::vector<uint32_t> tooBig {1, 2, 65537};
    std::vector<uint16_t> untouched(3, 7);
    EXPECT_FALSE(gfxPackIndices16(tooBig.data(), 3, untouched.data()));
    // The fitting 1 and 2 are not written either, so the indices must be checked before the first
    // write.
    EXPECT_EQ(untouched, (std::vector<uint16_t> {7, 7, 7}));
    EXPECT_EQ(log.lastText().find("Index 65537 at 2"), 0u) << log.lastText();

    EXPECT_FALSE(gfxPackIndices16(nullptr, 2, untouched.data()));
    EXPECT_FALSE(gfxPackIndices16(fitting.data(), -1, untouched.data()));
    // With a count of zero, null pointers are accepted.
    EXPECT_TRUE(gfxPackIndices16(nullptr, 0, nullptr));
}

} // namespace
} // namespace kv::platform
