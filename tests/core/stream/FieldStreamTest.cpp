/*
 * Checks the binary record format from both sides: FieldWriter puts fields into a stream and
 * FieldReader takes them out in the same order. Calls chain, and result() gives either the sum of
 * the bytes handled or a negative code once a field has failed. Lengths and counts come from the
 * data, so the reader must check them before it uses them, and a refused field leaves its variable
 * as it was. Memory streams have to be set back to position 0 between writing and reading.
 */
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
    // Four bytes, one, one and four make 10. The float 1.0 is 0x3F800000, so its bytes are 00 00
    // 80 3F, lowest first.
    EXPECT_EQ(out.result(), 10);
    EXPECT_EQ(test::contentsOf(stream), std::string("\x04\x03\x02\x01\x01\x09\x00\x00\x80\x3F", 10));
}

TEST(FieldStream, WriterStopsAtTheFirstFailure)
{
    // The stream accepts one write, the four bytes of the first field, and then answers -3.
    // result() must hold that code itself, not a sum such as 4 - 3.
    test::FailingStream stream(1, -3);
    FieldWriter out(stream);
    out(int32_t{1})(int32_t{2})(int32_t{3});
    EXPECT_EQ(out.result(), -3);
    EXPECT_EQ(stream.contents().size(), 4u);
}

TEST(FieldStream, ReaderRefusesShortData)
{
    ScopedLogger log;
    // The second field has two of its four bytes. The length is given explicitly because the text
    // holds zeros that would end a plain literal.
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
    // The first field uses both bytes, 05 00. The next read gets 0 from the file, which must
    // become an error, or a cut record would look complete.
    in(value)(more);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(in.result(), -1) << "a file answers 0 at its end";
}

TEST(FieldStream, BoolsAndCounts)
{
    // The bytes are 00 for false, 02 for true, a count of 3 in four bytes, and then the three
    // elements that count checks for but does not read.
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
    // Three bytes remain after the count, so four elements of one byte or two of two bytes do not
    // fit. For 0x40000000 elements of eight bytes the product is 2 to the power 33, which would
    // wrap to 0 in 32 bits and seem to fit.
    for (const auto& c : refused) {
        ScopedLogger log;
        MemoryStream s = test::memoryStreamOf(std::string("\x00\x00\x00\x00\x01\x02\x03", 7));
        // The count overwrites the four leading zeros, and the position goes back so that the
        // reader starts at it.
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

TEST(FieldStream, String16IsACountAndTheCharacters)
{
    // Some byte strings are split in two literals because a hex escape takes every hex digit that
    // follows: "\x00dusk" would swallow the d.
    const struct {
        std::string text;
        std::string bytes;
        const char* what;
    } cases[] = {
        {"", std::string("\x00\x00", 2), "an empty name is its two count bytes"},
        {"dusk", std::string("\x04\x00" "dusk", 6), "no terminator"},
        {std::string(127, 'n'), std::string("\x7F\x00", 2) + std::string(127, 'n'), "the longest name"},
        {std::string(200, 'n'), std::string("\x7F\x00", 2) + std::string(127, 'n'), "a longer one is cut to fit"},
    };
    for (const auto& c : cases) {
        MemoryStream stream;
        FieldWriter out(stream);
        out.string16(c.text);
        // The result includes the two count bytes. A name of 200 characters is cut to 127 and
        // gives 129, with the count holding the cut length.
        EXPECT_EQ(out.result(), static_cast<int32_t>(c.bytes.size())) << c.what;
        EXPECT_EQ(test::contentsOf(stream), c.bytes) << c.what;

        stream.setPosition(0);
        // The old text must be replaced even by an empty name, so the string does not start out
        // empty.
        std::string back = "old";
        FieldReader in(stream, "name");
        in.string16(back);
        EXPECT_EQ(in.result(), static_cast<int32_t>(c.bytes.size())) << c.what;
        EXPECT_EQ(back, c.text.substr(0, 127)) << c.what;
    }
}

TEST(FieldStream, String16RefusesAHostileLengthBeforeReading)
{
    // 0xC8 is 200, and 0x80 is 128, one more than the limit. All their characters are present, so
    // these are refused for their length and not for missing data.
    const struct {
        std::string bytes;
        int32_t result;
        // Where the stream stands afterwards: a refused length reads no
        // character.
        int32_t position;
        const char* message;
    } cases[] = {
        {std::string("\xC8\x00", 2) + std::string(200, 'x'), -1, 2,
         "Can't read name: name of 200 characters is longer than 127"},
        {std::string("\x80\x00", 2) + std::string(128, 'x'), -1, 2,
         "Can't read name: name of 128 characters is longer than 127"},
        {std::string("\x05\x00" "abc", 5), -1, 5, "Can't read name: stream data truncated or broken"},
        {std::string("\x05", 1), -1, 1, "Can't read name: stream data truncated or broken"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        MemoryStream stream = test::memoryStreamOf(c.bytes);
        std::string text = "kept";
        FieldReader in(stream, "name");
        in.string16(text);
        EXPECT_EQ(in.result(), c.result) << c.message;
        EXPECT_EQ(text, "kept") << c.message;
        EXPECT_EQ(log->lastText(), c.message);
        // A refused length leaves the stream at 2, just behind the count. In the cut name the
        // three characters present were consumed, which gives 5.
        EXPECT_EQ(stream.tell(), c.position) << c.message;
    }
}

TEST(FieldStream, ListsAreACountAndTheElements)
{
    MemoryStream stream;
    FieldWriter out(stream);
    out.list(std::vector<int32_t>{7, -2, 9}).list(std::vector<int32_t>{});
    // Each list has a four-byte count, and the first adds three elements of four bytes. An empty
    // list is its count alone.
    EXPECT_EQ(out.result(), 4 + 12 + 4);

    stream.setPosition(0);
    // Both vectors start with other contents, which shows that list replaces them and does not
    // append.
    std::vector<int32_t> first{1};
    std::vector<int32_t> second{5, 6};
    FieldReader in(stream, "links");
    in.list(first).list(second);
    EXPECT_EQ(in.result(), 20);
    EXPECT_EQ(first, (std::vector<int32_t>{7, -2, 9}));
    EXPECT_TRUE(second.empty());
}

TEST(FieldStream, ListRefusesABadCountBeforeAllocating)
{
    const struct {
        int32_t stored;
        const char* message;
    } cases[] = {
        {-1, "Can't read links: invalid element count -1"},
        {3, "Can't read links: invalid element count 3"},
        {0x7FFFFFFF, "Can't read links: invalid element count 2147483647"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        MemoryStream stream;
        FieldWriter out(stream);
        // Eight bytes follow the stored count, room for two elements. A count of 3 would need
        // twelve, and 0x7FFFFFFF would ask for about eight gigabytes if it were trusted before the
        // check.
        out(c.stored)(int32_t{1})(int32_t{2});
        stream.setPosition(0);
        std::vector<int32_t> links{4};
        FieldReader in(stream, "links");
        in.list(links);
        EXPECT_EQ(in.result(), -1) << c.stored;
        // The old element is still there, so the vector is not cleared or resized until the count
        // is accepted.
        EXPECT_EQ(links, std::vector<int32_t>{4}) << c.stored;
        EXPECT_EQ(log->lastText(), c.message);
    }
}

} // namespace
} // namespace kv
