#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "support/TempDir.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(FieldStream, WritesLittleEndianFieldsAndSumsThem)
{
    MemoryStream stream;
    FieldWriter out(stream);
    out(int32_t{0x01020304})(true)(uint8_t{9})(1.0f);
    EXPECT_EQ(out.result(), 10);
    EXPECT_EQ(test::contentsOf(stream), std::string("\x04\x03\x02\x01\x01\x09\x00\x00\x80\x3F", 10));
}

TEST(FieldStream, WriterStopsAtTheFirstFailure)
{
    test::FailingStream stream(1, -3);
    FieldWriter out(stream);
    out(int32_t{1})(int32_t{2})(int32_t{3});
    EXPECT_EQ(out.result(), -3);
    EXPECT_EQ(stream.contents().size(), 4u);
}

TEST(FieldStream, ReaderRefusesShortData)
{
    ScopedLogger log;
    MemoryStream stream = test::memoryStreamOf(std::string("\x01\x00\x00\x00\x02\x00", 6));
    int32_t first = 0;
    int32_t second = 77;
    FieldReader in(stream, "sample record");
    in(first)(second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 77) << "a short field is not stored";
    EXPECT_EQ(in.result(), -1);
    EXPECT_EQ(log->lastText(), "Can't read sample record: stream data truncated or broken");
    EXPECT_EQ(log->recordCount(), 1);
}

TEST(FieldStream, FileEndIsATruncatedRecord)
{
    test::TempDir dir;
    dir.write("short.bin", std::string("\x05\x00", 2));
    auto file = FileStream::openRead(dir.file("short.bin"));
    ASSERT_TRUE(file);
    ScopedLogger log;
    int16_t value = 0;
    int32_t more = 0;
    FieldReader in(*file, "file record");
    in(value)(more);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(in.result(), -1) << "a file answers 0 at its end";
}

TEST(FieldStream, BoolsAndCounts)
{
    MemoryStream stream = test::memoryStreamOf(std::string("\x00\x02\x03\x00\x00\x00\xAA\xBB\xCC", 9));
    bool no = true;
    bool yes = false;
    int32_t count = -1;
    FieldReader in(stream, "counted");
    in(no)(yes).count(count, 1);
    EXPECT_FALSE(no);
    EXPECT_TRUE(yes);
    EXPECT_EQ(count, 3) << "three one-byte elements follow";

    const struct {
        int32_t stored;
        int32_t elementSize;
        const char* message;
    } refused[] = {
        {-1, 1, "Can't read counted: invalid element count -1"},
        {4, 1, "Can't read counted: invalid element count 4"},
        {2, 2, "Can't read counted: invalid element count 2"},
        {0x40000000, 8, "Can't read counted: invalid element count 1073741824"},
    };
    for (const auto& c : refused) {
        ScopedLogger log;
        MemoryStream s = test::memoryStreamOf(std::string("\x00\x00\x00\x00\x01\x02\x03", 7));
        EXPECT_GE(s.writeValue(c.stored), 0);
        s.setPosition(0);
        int32_t n = 99;
        FieldReader r(s, "counted");
        r.count(n, c.elementSize);
        EXPECT_EQ(r.result(), -1) << c.stored;
        EXPECT_EQ(n, 99) << c.stored;
        EXPECT_EQ(log->lastText(), c.message);
    }
}

} // namespace
} // namespace kv
