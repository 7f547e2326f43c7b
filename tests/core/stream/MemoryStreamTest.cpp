/*
 * Pins down how a growable byte stream keeps its size, position, capacity and buffer ownership in
 * step. Parameterized suites run tables of growth, write and seek cases through one test body per
 * table, and separate tests cover far positions, moves, failed allocations and borrowed memory.
 * Filled streams come from memoryStreamOf, and contentsOf gives back the bytes to compare. An
 * owned stream grows in 4,096-byte steps, while a borrowed region has a fixed end and is not the
 * stream's to free.
 */
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "support/AllocationFailure.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using test::contentsOf;
using test::memoryStreamOf;

// Cycles through 26 consecutive characters, so filler(28) gives a to z and then ab, and bytes
// copied one place off show up as a difference. n must not be negative: the cast to size_t would
// turn it into a huge length.
std::string filler(int32_t n, char first = 'a')
{
    std::string bytes(static_cast<size_t>(n), '\0');
    for (int32_t i = 0; i < n; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(first + i % 26);
    return bytes;
}

struct GrowthCase {
    bool doubleOnGrow;
    int32_t firstCapacity; // after 5 bytes; also the bytes that fit
    int32_t grownCapacity; // after one byte more than fits
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as GrowthCase.
void PrintTo(const GrowthCase& c, std::ostream* out)
{
    *out << (c.doubleOnGrow ? "doubling" : "plain");
}

class MemoryStreamGrowth : public ::testing::TestWithParam<GrowthCase> {};

// Plain growth rounds 5 bytes up to 4,096, and byte 4,097 forces 8,192. Doubling comes after the
// rounding, so 5 bytes give 4,096 times 2.
TEST_P(MemoryStreamGrowth, GrowsInStepsOf4096MeasuredFromTheSize)
{
    const GrowthCase c = GetParam();
    MemoryStream stream(c.doubleOnGrow);
    EXPECT_EQ(stream.write("12345", 5), 5);
    EXPECT_EQ(stream.capacity(), c.firstCapacity);
    // Kept to prove that filling the buffer to its last byte does not move it. It must not be read
    // after the growing write below, which may replace the buffer.
    const uint8_t* const first = stream.data();

    // With 5 bytes already written, this fills the buffer exactly: 4,096 - 5 = 4,091 bytes in the
    // plain case.
    const std::string more = filler(c.firstCapacity - 5);
    EXPECT_EQ(stream.write(more.data(), c.firstCapacity - 5), c.firstCapacity - 5);
    EXPECT_EQ(stream.capacity(), c.firstCapacity);
    EXPECT_EQ(stream.data(), first) << "a full buffer needs no growth";

    EXPECT_EQ(stream.write("x", 1), 1);
    EXPECT_EQ(stream.capacity(), c.grownCapacity);
    EXPECT_EQ(stream.size(), c.firstCapacity + 1);
    EXPECT_EQ(contentsOf(stream), "12345" + more + "x");
}

// Doubling: 8,193 bytes round up to 12,288, doubled.
INSTANTIATE_TEST_SUITE_P(Rounding, MemoryStreamGrowth,
                         ::testing::Values(GrowthCase{false, 4096, 8192}, GrowthCase{true, 8192, 24576}));

// The end is answered with -1, not 0, while a read that finds some bytes returns a short count:
// from position 5 of 8, a request for 10 gives 3.
TEST(MemoryStream, ReadAnswersMinusOneAtTheEndAndCutsShortReads)
{
    MemoryStream stream = memoryStreamOf("abcdefgh");
    char buffer[16] = {};
    EXPECT_EQ(stream.read(nullptr, 4), -1) << "null target";
    EXPECT_EQ(stream.read(buffer, -1), -1) << "negative count";
    stream.setPosition(5);
    EXPECT_EQ(stream.read(buffer, 10), 3);
    EXPECT_EQ(std::string(buffer, 3), "fgh");
    EXPECT_EQ(stream.tell(), 8);
    EXPECT_EQ(stream.read(buffer, 1), -1) << "position equals size";
    EXPECT_EQ(MemoryStream().read(buffer, 1), -1) << "empty stream";
}

struct WriteCase {
    const char* what;
    bool borrowed;
    int32_t position;
    int32_t n;
    int32_t expectedResult;
    int32_t expectedSize;
    std::string expectedBytes;
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.what;
}

class MemoryStreamWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(MemoryStreamWrite, StaysInsideItsBuffer)
{
    const WriteCase c = GetParam();
    SCOPED_TRACE(c.what);
    const std::string source = "0123456789";
    // A borrowed region of 4 bytes inside a larger block, whose guard bytes
    // must never change.
    std::string block = "abcd----";
    // The stream first owns its own abcd; borrow then swaps that for the first 4 bytes of block,
    // so both kinds start from equal contents.
    MemoryStream stream = memoryStreamOf("abcd");
    if (c.borrowed)
        stream.borrow(block.data(), 4);

    stream.setPosition(c.position);
    EXPECT_EQ(stream.write(source.data(), c.n), c.expectedResult);
    EXPECT_EQ(stream.size(), c.expectedSize);
    EXPECT_EQ(contentsOf(stream), c.expectedBytes);
    // A borrowed stream reports capacity 0, so its limit has to be the 4 bytes lent to it.
    EXPECT_LE(stream.size(), c.borrowed ? 4 : stream.capacity());
    EXPECT_EQ(block.substr(4), "----");
}

// Built from a count, because a plain literal would end at its first zero byte when converted to a
// string.
const std::string GAP(5, '\0');

// Owned at 2 plus 10 bytes ends at 12; borrowed at 2 has room for 4 - 2 = 2. Position 9 on 4 bytes
// leaves a gap of 9 - 4 = 5 zeros and a size of 9 + 3 = 12. A negative count returns -1 and a zero
// count 0, both without touching the stream.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryStreamWrite,
    ::testing::Values(WriteCase{"owned grows to position plus n", false, 2, 10, 10, 12, "ab0123456789"},
                      WriteCase{"borrowed is cut to its end", true, 2, 10, 2, 4, "ab01"},
                      WriteCase{"borrowed at its end writes nothing", true, 4, 3, 0, 4, "abcd"},
                      WriteCase{"owned past the end zero-fills the gap", false, 9, 3, 3, 12, "abcd" + GAP + "012"},
                      WriteCase{"borrowed past the end is clamped", true, 9, 3, 0, 4, "abcd"},
                      WriteCase{"negative position means 0", false, -5, 2, 2, 4, "01cd"},
                      WriteCase{"negative count is refused", false, 0, -1, -1, 4, "abcd"},
                      WriteCase{"nothing to write", false, 1, 0, 0, 4, "abcd"}));

// Room has to be counted from the position: size plus n is just 8 bytes and would fit the first
// buffer, yet the write ends at 20,004. The 20,000 - 4 = 19,996 bytes in between must read as
// zeros, not as whatever the new memory held.
TEST(MemoryStream, PositionsFarPastTheEndGrowTheBufferBeforeWriting)
{
    for (const bool doubleOnGrow : {false, true}) {
        MemoryStream stream(doubleOnGrow);
        EXPECT_EQ(stream.write("head", 4), 4); // capacity 4,096 or 8,192
        EXPECT_EQ(stream.setPosition(20000), 20000) << "an owned stream keeps the position";
        char buffer[4];
        EXPECT_EQ(stream.read(buffer, 4), -1) << "nothing to read past the end";
        EXPECT_EQ(stream.write("tail", 4), 4);
        EXPECT_EQ(stream.size(), 20004);
        EXPECT_GE(stream.capacity(), 20004);
        const std::string bytes = contentsOf(stream);
        EXPECT_EQ(bytes.substr(0, 4), "head");
        EXPECT_EQ(bytes.substr(4, 19996), std::string(19996, '\0'));
        EXPECT_EQ(bytes.substr(20000), "tail");
    }
}

// The end at 6,003 lies beyond a 4,096-byte buffer, so the old position has to survive a
// reallocation as well as the write.
TEST(MemoryStream, WriteAtPastTheEndGrowsAndRestoresThePosition)
{
    MemoryStream stream = memoryStreamOf("abc");
    stream.setPosition(1);
    EXPECT_EQ(stream.writeAt(6000, "xyz", 3), 3);
    EXPECT_EQ(stream.tell(), 1);
    EXPECT_EQ(stream.size(), 6003);
    EXPECT_EQ(contentsOf(stream).substr(6000), "xyz");
}

TEST(MemoryStream, ReadAtLeavesThePositionWhereItWas)
{
    MemoryStream stream = memoryStreamOf("0123456789");
    stream.setPosition(7);
    char buffer[3] = {};
    EXPECT_EQ(stream.readAt(2, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(stream.tell(), 7);
}

struct SeekCase {
    int32_t start;
    int32_t offset;
    int32_t origin;
    int32_t expected;
};

void PrintTo(const SeekCase& c, std::ostream* out)
{
    *out << "seek(" << c.offset << ", " << c.origin << ") from " << c.start;
}

class MemoryStreamSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(MemoryStreamSeek, MovesRelativeToItsOrigin)
{
    const SeekCase c = GetParam();
    MemoryStream stream = memoryStreamOf(std::string(100, 'x'));
    stream.setPosition(c.start);
    EXPECT_EQ(stream.seek(c.offset, c.origin), 0);
    EXPECT_EQ(stream.tell(), c.expected);
}

// STREAM_END subtracts its offset, so 4 from the end of 100 is 96. STREAM_CURRENT adds it, so -4
// from 10 is 6. The origins 3 and -1 match none of the three, which leaves the position at 10 and
// still returns 0.
INSTANTIATE_TEST_SUITE_P(Origins, MemoryStreamSeek,
                         ::testing::Values(SeekCase{10, 4, STREAM_END, 96}, SeekCase{10, 3, STREAM_BEGIN, 3},
                                           SeekCase{10, 5, STREAM_CURRENT, 15},
                                           SeekCase{10, -4, STREAM_CURRENT, 6}, SeekCase{10, 1, 3, 10},
                                           SeekCase{10, 1, -1, 10}));

// The range starts at 20 and is 30 long, so it ends at 50. An offset of 5 gives 25 from its start
// and 50 - 5 = 45 from its end, then 45 + 5 = 50 from the current position. The unknown origin 7
// changes nothing.
TEST(MemoryStream, SeekInRangeMeasuresFromTheRange)
{
    MemoryStream stream = memoryStreamOf(std::string(100, 'x'));
    EXPECT_EQ(stream.seekInRange(5, STREAM_BEGIN, 20, 30), 0);
    EXPECT_EQ(stream.tell(), 25);
    EXPECT_EQ(stream.seekInRange(5, STREAM_END, 20, 30), 0);
    EXPECT_EQ(stream.tell(), 45);
    EXPECT_EQ(stream.seekInRange(5, STREAM_CURRENT, 20, 30), 0);
    EXPECT_EQ(stream.tell(), 50);
    EXPECT_EQ(stream.seekInRange(5, 7, 20, 30), 0);
    EXPECT_EQ(stream.tell(), 50);
}

TEST(MemoryStream, FailedGrowthLogsKeepsTheContentsAndWritesNothing)
{
    ScopedLogger log;
    for (const bool doubleOnGrow : {false, true}) {
        MemoryStream stream = memoryStreamOf("12345", doubleOnGrow);
        stream.setPosition(5);
        const std::string more = filler(9000);
        {
            // The inner scope ends the forced failure, so that the checks and the retry below can
            // allocate again.
            test::AllocationFailure failure;
            EXPECT_EQ(stream.write(more.data(), 9000), -1);
        }
        // The message names the capacity asked for: 5 + 9,000 = 9,005 rounds up to 12,288, or
        // 24,576 when doubled.
        EXPECT_EQ(log->lastText(), std::string("Can't allocate reserved memory stream buffer up to ") +
                                       (doubleOnGrow ? "24576" : "12288"));
        EXPECT_EQ(log->record(log->recordCount() - 1).kind, LOG_SYSERROR);
        EXPECT_EQ(contentsOf(stream), "12345");
        EXPECT_EQ(stream.capacity(), doubleOnGrow ? 8192 : 4096);
        EXPECT_EQ(stream.tell(), 5);

        EXPECT_EQ(stream.write(more.data(), 9000), 9000) << "the next allocation works again";
        EXPECT_EQ(stream.size(), 9005);
    }
}

// The argument is room beyond the size, not a total. With 3 bytes held, reserve(5000) needs 5,003
// and gets 8,192, and reserve(1) needs 4 and shrinks the buffer back to 4,096. Borrowed memory
// cannot be reallocated, so there the call fails and the region stays attached.
TEST(MemoryStream, ReserveAlwaysReallocatesAndRefusesBorrowedMemory)
{
    ScopedLogger log;
    MemoryStream stream = memoryStreamOf("abc");
    EXPECT_TRUE(stream.reserve(10));
    EXPECT_EQ(stream.capacity(), 4096);
    EXPECT_TRUE(stream.reserve(5000));
    EXPECT_EQ(stream.capacity(), 8192);
    EXPECT_TRUE(stream.reserve(1));
    EXPECT_EQ(stream.capacity(), 4096) << "growth is measured from the size";
    EXPECT_EQ(contentsOf(stream), "abc");

    std::string region = "region";
    stream.borrow(region.data(), 6);
    EXPECT_FALSE(stream.reserve(1));
    EXPECT_FALSE(stream.ownsBuffer());
    EXPECT_EQ(contentsOf(stream), "region");
}

// The source pointer lies inside the buffer being replaced: 3,000 + 3,000 bytes do not fit 4,096.
// If the old buffer were freed before the copy, the write would read dead memory.
TEST(MemoryStream, WritingItsOwnBytesWhileGrowingCopiesThemFirst)
{
    MemoryStream stream;
    const std::string half = filler(3000);
    EXPECT_GE(stream.write(half.data(), 3000), 0);
    EXPECT_EQ(stream.write(stream.data(), 3000), 3000);
    EXPECT_EQ(contentsOf(stream), half + half);
}

TEST(MemoryStream, NullSourceWritesNothing)
{
    MemoryStream stream;
    EXPECT_EQ(stream.write(nullptr, 5), 0);
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(stream.data(), nullptr);
}

// The line number and the growth mode travel with the bytes. Assigning over a stream that already
// holds data replaces its contents rather than adding to them.
TEST(MemoryStream, MoveHandsTheBufferOver)
{
    MemoryStream source = memoryStreamOf("payload", true);
    source.lineNumber = 3;
    MemoryStream target(std::move(source));
    EXPECT_EQ(contentsOf(target), "payload");
    EXPECT_EQ(target.lineNumber, 3);
    EXPECT_TRUE(target.doubleOnGrow());
    EXPECT_EQ(source.data(), nullptr); // NOLINT(bugprone-use-after-move): a moved-from stream is empty
    EXPECT_EQ(source.size(), 0);

    MemoryStream other = memoryStreamOf("old");
    other = std::move(target);
    EXPECT_EQ(contentsOf(other), "payload");
}

// The region belongs to the vector, which frees it on its own, so the stream must let go of it
// without freeing. After release the stream is empty and counts as owning again.
TEST(MemoryStream, ReleaseAndBorrowNeverFreeBorrowedMemory)
{
    std::vector<uint8_t> region = {1, 2, 3};
    MemoryStream stream = memoryStreamOf("owned");
    stream.borrow(region.data(), 3);
    EXPECT_EQ(stream.capacity(), 0);
    EXPECT_EQ(stream.size(), 3);
    uint8_t byte = 0;
    stream.setPosition(2);
    EXPECT_EQ(stream.read(&byte, 1), 1);
    EXPECT_EQ(byte, 3);
    stream.release();
    EXPECT_TRUE(stream.ownsBuffer());
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(region[0], 1);
}

} // namespace
} // namespace kv
