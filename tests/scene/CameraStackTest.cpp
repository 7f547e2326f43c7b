// The camera stack's stream: a round trip keeps every record, and streams
// that are not a stack, or claim more records than they hold, are refused.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "scene/CameraCommands.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

TEST(CameraStack, RoundTripKeepsEveryRecord)
{
    ScopedLogger log;
    // The first command sets many fields and the second only a name, so both full and nearly empty
    // records make the trip.
    const char* text = "b2:0.5 [3 !.door *hero:spine @keeper:40 r10,20 t5 z30 f20 p1,2 $x $z 4,2] [quay]";
    CameraStack parsed;
    ASSERT_TRUE(parseCameraCommands(parsed, text));
    MemoryStream stream;
    // The returned count leaves out the four bytes of the magic, which is why the stream below is
    // four bytes longer.
    EXPECT_EQ(parsed.write(stream), 4 + 2 * CameraCommand::SIZE);
    // Writing leaves the position at the end, so the stream is rewound before reading.
    ASSERT_EQ(stream.setPosition(0), 0);
    ASSERT_EQ(stream.size(), 4 + 4 + 2 * CameraCommand::SIZE);
    CameraStack read;
    EXPECT_EQ(read.read(stream), 4 + 2 * CameraCommand::SIZE);
    ASSERT_EQ(read.count(), 2);
    // Compares whole records byte for byte, so a field that was not stored would show without
    // being named here.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(&read[i], &parsed[i], sizeof(CameraCommand)), 0) << i;
    read.clear();
    parsed.clear();
    EXPECT_EQ(log->errorCount(), 0);
}

TEST(CameraStack, RefusedStreams)
{
    struct Case {
        const char* what;
        uint32_t magic;
        int32_t count;
        int32_t records; // whole records that follow
        int32_t result;
        // A wrong magic is refused before the stack is touched, so its record stays. Once the
        // magic matches, the old record is gone even if the count is then refused.
        int32_t kept; // records the stack holds afterwards (it held one)
    };
    // A count of 3 with two records behind it asks for a third more bytes than remain. The huge
    // count times the record size does not fit in 32 bits, so it must be refused without relying
    // on such a product. Zero records is valid and returns 4, the size of the count alone.
    const Case cases[] = {
        {"another magic", 0xA07B1F08u, 1, 1, -1, 1},
        {"a negative count", CameraStack::MAGIC, -1, 0, -1, 0},
        {"more records than bytes", CameraStack::MAGIC, 3, 2, -1, 0},
        {"a huge count", CameraStack::MAGIC, 0x7fffffff, 1, -1, 0},
        {"no records", CameraStack::MAGIC, 0, 0, 4, 0},
    };
    for (const Case& c : cases) {
        ScopedLogger log;
        MemoryStream stream;
        ASSERT_EQ(stream.writeValue(c.magic), 4);
        ASSERT_EQ(stream.writeValue(c.count), 4);
        CameraCommand record{};
        for (int32_t i = 0; i < c.records; ++i)
            ASSERT_EQ(stream.write(&record, CameraCommand::SIZE), CameraCommand::SIZE);
        ASSERT_EQ(stream.setPosition(0), 0);
        CameraStack stack;
        // Parsed beforehand so that the stack has one record to keep or lose.
        ASSERT_TRUE(parseCameraCommands(stack, "[kept]"));
        EXPECT_EQ(stack.read(stream), c.result) << c.what;
        EXPECT_EQ(stack.count(), c.kept) << c.what;
        stack.clear();
    }
}

TEST(CameraStack, StoredNamesAreTerminated)
{
    ScopedLogger log;
    MemoryStream stream;
    ASSERT_EQ(stream.writeValue(CameraStack::MAGIC), 4);
    ASSERT_EQ(stream.writeValue(int32_t{1}), 4);
    unsigned char record[CameraCommand::SIZE];
    // Leaves no zero byte in any name, so a length of 127 below can only come from a terminator
    // that reading puts in the last of 128 bytes.
    std::memset(record, 'x', sizeof(record));
    ASSERT_EQ(stream.write(record, CameraCommand::SIZE), CameraCommand::SIZE);
    ASSERT_EQ(stream.setPosition(0), 0);
    CameraStack stack;
    ASSERT_EQ(stack.read(stream), 4 + CameraCommand::SIZE);
    EXPECT_EQ(std::strlen(stack[0].camera), 127u);
    EXPECT_EQ(std::strlen(stack[0].target.object), 127u);
    EXPECT_EQ(std::strlen(stack[0].target.bone), 127u);
    EXPECT_EQ(std::strlen(stack[0].centre.object), 127u);
    EXPECT_EQ(std::strlen(stack[0].centre.bone), 127u);
    stack.clear();
}

TEST(CameraStack, ALeftOverStackIsReported)
{
    ScopedLogger log;
    {
        // The inner scope destroys the stack while the logger is still there to catch the message.
        CameraStack stack;
        ASSERT_TRUE(parseCameraCommands(stack, "[cam]"));
    }
    EXPECT_EQ(log->lastText(), "Camera stack is not released before destructor call");
}

} // namespace
} // namespace kv
