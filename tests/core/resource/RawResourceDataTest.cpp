#include "core/resource/RawResourceData.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(RawResourceBytes, HeaderWriteIsWholeOrAFailure)
{
    RawResourceBytes bytes;
    MemoryStream source = test::memoryStreamOf("header bytes");
    ASSERT_EQ(bytes.readHeader(source), 12);
    const struct {
        int32_t goodCalls;
        int32_t failure;
        int32_t expected;
    } cases[] = {
        {1, 0, 12},  // the write goes through
        {0, -4, -4}, // a failed write is passed on
        {0, 0, -1},  // nothing written: a full disk
        {0, 5, -1},  // a short write
    };
    for (const auto& c : cases) {
        test::FailingStream out(c.goodCalls, c.failure);
        EXPECT_EQ(bytes.writeHeader(out), c.expected) << c.failure;
    }
    test::FailingStream out(1, 0);
    EXPECT_GE(bytes.writeHeader(out), 0);
    EXPECT_EQ(out.contents(), "header bytes");
}

} // namespace
} // namespace kv
