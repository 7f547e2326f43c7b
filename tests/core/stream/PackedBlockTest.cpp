/*
 * Checks the packed block format from both ends. A block is a 9-byte header, holding a method byte
 * and two little-endian sizes, followed by the payload; writing without compression emits the raw
 * bytes with no header. The cases build blocks with packed or headerBytes, read them with
 * readPacked, and compare the return value, the contents, the source position and the log.
 * Malformed sizes, failing streams and failing allocations show when input is taken as raw, when
 * it is refused, and what the target holds afterwards.
 */
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/PackedBlock.h"
#include "support/AllocationFailure.h"
#include "support/FailingStream.h"
#include "support/PackedSamples.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace kv {
namespace {

using test::compressible;
using test::contentsOf;
using test::headerBytes;
using test::memoryStreamOf;
using test::noise;
using test::packed;


// Reads four bytes, lowest first, so 01 02 03 04 gives 0x04030201. The cast to uint8_t keeps a
// char above 0x7F from being sign-extended over the higher bytes. Nothing checks the range: offset
// + 3 must lie inside the string.
uint32_t packedU32At(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t{static_cast<uint8_t>(bytes[offset + i])} << (8 * i);
    return value;
}

TEST(PackedBlock, HeaderIsLittleEndianInNineBytes)
{
    // Each byte of the two sizes is different, so a swapped byte or a swapped field cannot go
    // unnoticed.
    const std::string bytes = headerBytes(1, 0x04030201, 0x08070605);
    EXPECT_EQ(bytes, std::string("\x01\x01\x02\x03\x04\x05\x06\x07\x08", 9));
    const auto header = PackedBlockHeader::decode(PackedBlockHeader{1, 0x04030201, 0x08070605}.encode());
    EXPECT_EQ(header.method, 1);
    EXPECT_EQ(header.storedSize, 0x04030201u);
    EXPECT_EQ(header.unpackedSize, 0x08070605u);
}

TEST(PackedBlock, CompressedBlockCarriesItsSizesAndLeavesTheSourceAlone)
{
    const std::string original = compressible(100);
    MemoryStream stream = memoryStreamOf(original);
    MemoryStream target;
    const int32_t written = stream.writePacked(target, test::PACK_LEVEL, true);
    const std::string block = contentsOf(target);
    EXPECT_EQ(written, static_cast<int32_t>(block.size()));
    // Stops the test before the reads below, which need the 9 header bytes at offsets 0, 1 and 5.
    ASSERT_GT(block.size(), 9u);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(packedU32At(block, 1), block.size() - 9);
    EXPECT_EQ(packedU32At(block, 5), 100u);
    EXPECT_EQ(contentsOf(stream), original);
}

struct RoundTrip {
    const char* what;
    std::string bytes;
    bool compress;
};

void PrintTo(const RoundTrip& c, std::ostream* out)
{
    *out << c.what;
}

class PackedBlockRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Lengths 0 and -1 both mean that the length is unknown, and must give the same result as the
// exact total. The target starts with old contents to show that reading replaces them, and it ends
// at position 0, ready to be read.
TEST_P(PackedBlockRoundTrip, RestoresTheBytesWhateverTheLengthAndPath)
{
    const RoundTrip c = GetParam();
    SCOPED_TRACE(c.what);
    const std::string block = packed(c.bytes, c.compress);
    const auto total = static_cast<int32_t>(block.size());
    if (!c.compress) {
        EXPECT_EQ(block, c.bytes) << "uncompressed is the raw bytes only";
    }

    for (const int32_t length : {total, 0, -1}) {
        for (const bool direct : {false, true}) {
            MemoryStream source = memoryStreamOf(block);
            MemoryStream target = memoryStreamOf("old contents");
            const int32_t taken = target.readPacked(source, length, direct);
            // A direct read takes just the header from the source and unpacks the payload where it
            // lies, so it answers 9. Without compression there is no header, and the full length
            // is consumed either way.
            const bool viaHeader = c.compress && direct;
            EXPECT_EQ(taken, viaHeader ? 9 : total) << "length " << length << ", direct " << direct;
            EXPECT_EQ(source.tell(), taken);
            EXPECT_EQ(contentsOf(target), c.bytes) << "length " << length << ", direct " << direct;
            EXPECT_EQ(target.tell(), 0);
        }
    }
}

// The noise case covers data that deflate cannot shrink, and the empty case a block whose unpacked
// size is 0.
INSTANTIATE_TEST_SUITE_P(
    Contents, PackedBlockRoundTrip,
    ::testing::Values(RoundTrip{"100 compressible bytes", compressible(100), true},
                      RoundTrip{"100 raw bytes", compressible(100), false},
                      RoundTrip{"incompressible bytes", noise(70000), true},
                      RoundTrip{"large compressible stream", compressible(300000), true},
                      RoundTrip{"empty stream", "", true}));

// Method 0 copies its payload as it is: 9 + 5 = 14 bytes are taken and the trailing text stays
// unread. The unpacked size of 12,345 has no influence.
TEST(PackedBlock, StoredMethodBlockIsItsPayload)
{
    const std::string block = headerBytes(0, 5, 12345) + "hello" + "trailing";
    MemoryStream source = memoryStreamOf(block);
    MemoryStream target;
    EXPECT_EQ(target.readPacked(source, 14, false), 14);
    EXPECT_EQ(contentsOf(target), "hello");
    EXPECT_EQ(source.tell(), 14);
}

TEST(PackedBlock, RawFileWithAFittingHeaderIsTakenForABlock)
{
    // First byte 0 and bytes 1..4 equal to the length minus 9: a stored block,
    // though it was written raw. The format cannot tell.
    const std::string file = headerBytes(0, 3, 0) + "abc";
    MemoryStream source = memoryStreamOf(file);
    MemoryStream target;
    EXPECT_EQ(target.readPacked(source, 12, false), 12);
    EXPECT_EQ(contentsOf(target), "abc");
}

// Five bytes cannot hold a 9-byte header, so they stay raw although the first byte is a valid
// method.
TEST(PackedBlock, FiveByteFileIsAlwaysRaw)
{
    // The length is passed because the embedded zero bytes would otherwise end the string early.
    const std::string file("\x01\x00\x00\x00\x00", 5);
    for (const int32_t length : {5, -1}) {
        MemoryStream source = memoryStreamOf(file);
        MemoryStream target;
        EXPECT_EQ(target.readPacked(source, length, false), 5);
        EXPECT_EQ(contentsOf(target), file);
    }
}

// The payload is not skipped after a direct read. A caller that wants the next record has to move
// past the stored bytes itself.
TEST(PackedBlock, DirectReadLeavesTheSourceAfterTheHeader)
{
    const std::string block = packed(compressible(1000)) + "next record";
    MemoryStream source = memoryStreamOf(block);
    MemoryStream target;
    EXPECT_EQ(target.readPacked(source, 0, true), 9);
    EXPECT_EQ(source.tell(), 9);
    EXPECT_EQ(contentsOf(target), compressible(1000));
}

// The count returned covers the block alone, without the 6 prefix bytes.
TEST(PackedBlock, ReadsFromTheCurrentPositionOfTheSource)
{
    const std::string block = packed(compressible(300));
    MemoryStream source = memoryStreamOf("prefix" + block);
    source.setPosition(6);
    MemoryStream target;
    EXPECT_EQ(target.readPacked(source, -1, false), static_cast<int32_t>(block.size()));
    EXPECT_EQ(contentsOf(target), compressible(300));
}

// A row ends in one of two ways: the input is read as raw bytes, with its length returned and
// nothing logged, or it is refused with -1, an empty stream and a message.
struct MalformedBlock {
    const char* what;
    std::string bytes;
    int32_t length;
    int32_t expected;        // for both direct and not
    std::string contents;    // what the stream holds afterwards
    std::string lastMessage; // "" when nothing is logged
};

void PrintTo(const MalformedBlock& c, std::ostream* out)
{
    *out << c.what;
}

class PackedBlockMalformed : public ::testing::TestWithParam<MalformedBlock> {};

TEST_P(PackedBlockMalformed, IsReadRawOrRefused)
{
    const MalformedBlock c = GetParam();
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (direct ? ", direct" : ""));
        ScopedLogger log;
        MemoryStream source = memoryStreamOf(c.bytes);
        MemoryStream target = memoryStreamOf("old contents");
        EXPECT_EQ(target.readPacked(source, c.length, direct), c.expected);
        EXPECT_EQ(contentsOf(target), c.contents);
        EXPECT_EQ(log->lastText(), c.lastMessage);
    }
}

// The constants below are cut from this block and must stay after it, since namespace-scope
// objects in one file are initialized in order. TRUNCATED loses its last 5 bytes, but its header
// still states the full stored size.
const std::string VALID = packed(compressible(100));
const std::string VALID_PAYLOAD = VALID.substr(9);
const auto VALID_LENGTH = static_cast<int32_t>(VALID.size());
const std::string TRUNCATED = VALID.substr(0, VALID.size() - 5);

// With a known length a block must fit it exactly: a stored size of 50 does not match 15 - 9 = 6,
// so the bytes are raw. With an unknown length the method byte decides, and a stored size beyond
// the source is an error. The 9-byte header with nothing stored shows the difference: raw when the
// length is given, a failed decompression when it is not. The 1 GiB claim equals the general
// limit, so it takes the comparison with its 11 stored bytes to refuse it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, PackedBlockMalformed,
    ::testing::Values(
        MalformedBlock{"bad method, unknown length: the rest of the source", headerBytes(7, 1000, 1000) + "tail", 0,
                       13, headerBytes(7, 1000, 1000) + "tail", ""},
        MalformedBlock{"bad method, known length", headerBytes(2, 3, 3) + "abc", 12, 12, headerBytes(2, 3, 3) + "abc",
                       ""},
        MalformedBlock{"stored size does not fit the known length", headerBytes(1, 50, 100) + "abcdef", 15, 15,
                       headerBytes(1, 50, 100) + "abcdef", ""},
        MalformedBlock{"header only, known length", headerBytes(1, 0, 0), 9, 9, headerBytes(1, 0, 0), ""},
        MalformedBlock{"less than a header, unknown length", "\x01\x02\x03\x04", 0, 4, "\x01\x02\x03\x04", ""},
        MalformedBlock{"empty source", "", 0, -1, "", ""},
        MalformedBlock{"truncated payload, unknown length", TRUNCATED, 0, -1, "",
                       "Packed block stores " + std::to_string(VALID.size() - 9) + " bytes but only " +
                           std::to_string(TRUNCATED.size() - 9) + " follow its header"},
        MalformedBlock{"truncated payload, known length", TRUNCATED, VALID_LENGTH, -1, "",
                       "Packed block of " + std::to_string(VALID.size()) + " bytes is longer than the " +
                           std::to_string(TRUNCATED.size()) + " bytes left in its source"},
        MalformedBlock{"hostile stored size", headerBytes(1, 0xFFFFFFFF, 100) + "abc", 0, -1, "",
                       "Packed block stores 4294967295 bytes but only 3 follow its header"},
        MalformedBlock{"hostile stored size, stored method", headerBytes(0, 0x7FFFFFF0, 0) + "abc", 0, -1, "",
                       "Packed block stores 2147483632 bytes but only 3 follow its header"},
        MalformedBlock{"hostile unpacked size", headerBytes(1, static_cast<uint32_t>(VALID_PAYLOAD.size()),
                                                            0xFFFFFFFF) + VALID_PAYLOAD,
                       VALID_LENGTH, -1, "", "Can't decompress memory stream data"},
        MalformedBlock{"unpacked size beyond what deflate can give: 20 bytes claiming 1 GiB",
                       headerBytes(1, 11, 1u << 30) + VALID_PAYLOAD.substr(0, 11), 0, -1, "",
                       "Can't decompress memory stream data"},
        MalformedBlock{"unpacked size too small", headerBytes(1, static_cast<uint32_t>(VALID_PAYLOAD.size()), 99) +
                                                      VALID_PAYLOAD,
                       VALID_LENGTH, -1, "", "Can't decompress memory stream data"},
        MalformedBlock{"payload is not zlib", headerBytes(1, 6, 100) + "garbag", 0, -1, "",
                       "Can't decompress memory stream data"},
        MalformedBlock{"zlib method with nothing stored", headerBytes(1, 0, 0), 0, -1, "",
                       "Can't decompress memory stream data"}));

// Two separate bounds apply to the claimed size. One is a fixed limit of 1,073,741,824 bytes; the
// other follows from the stored size, because deflate cannot expand data by more than about 1,032
// to 1. The first record gives the reason and the second the general failure.
TEST(PackedBlock, HostileUnpackedSizeIsRefusedBeforeAllocating)
{
    const auto stored = static_cast<uint32_t>(VALID_PAYLOAD.size());
    const struct {
        uint32_t unpackedSize;
        std::string firstMessage;
    } cases[] = {
        {0xFFFFFFFF, "Packed data claims 4294967295 unpacked bytes, more than the limit of 1073741824"},
        {stored * 1032 + 1025, "Packed data claims " + std::to_string(stored * 1032 + 1025) +
                                   " unpacked bytes from only " + std::to_string(stored) + " stored bytes"},
    };
    for (const auto& c : cases) {
        for (const bool direct : {false, true}) {
            SCOPED_TRACE(c.firstMessage + (direct ? ", direct" : ""));
            ScopedLogger log;
            MemoryStream target;
            MemoryStream huge = memoryStreamOf(headerBytes(1, stored, c.unpackedSize) + VALID_PAYLOAD);
            EXPECT_EQ(target.readPacked(huge, 0, direct), -1);
            // Asserted, because the checks below read records 0 and 1.
            ASSERT_EQ(log->recordCount(), 2);
            EXPECT_EQ(log->record(0).text, c.firstMessage);
            EXPECT_EQ(log->record(1).text, "Can't decompress memory stream data");
        }
    }
}

// Zeros compress close to deflate's maximum ratio, so a bound on the claimed size that was too
// tight would reject this valid block.
TEST(PackedBlock, TheMostCompressibleDataStillReads)
{
    const std::string zeros(4 << 20, '\0');
    const std::string block = packed(zeros);
    for (const bool direct : {false, true}) {
        MemoryStream source = memoryStreamOf(block);
        MemoryStream target;
        // One bound serves both modes: a direct read returns 9, the other the whole block size.
        EXPECT_GE(target.readPacked(source, 0, direct), 9);
        // Comparing to a bool first keeps a failure from printing two strings of 4 MiB.
        EXPECT_EQ(contentsOf(target) == zeros, true) << direct;
    }
}

// The cap is inclusive: 1,000 bytes pass a cap of 1,000 and fail one of 999. The refused read also
// clears what the successful read before it left in the target.
TEST(PackedBlock, AReaderMayCapTheUnpackedSize)
{
    const std::string original = compressible(1000);
    const std::string block = packed(original);
    for (const bool direct : {false, true}) {
        MemoryStream exact = memoryStreamOf(block);
        MemoryStream target;
        EXPECT_EQ(target.readPacked(exact, 0, direct, 1000), direct ? 9 : static_cast<int32_t>(block.size()));
        EXPECT_EQ(contentsOf(target), original);

        ScopedLogger log;
        MemoryStream over = memoryStreamOf(block);
        EXPECT_EQ(target.readPacked(over, 0, direct, 999), -1);
        EXPECT_EQ(target.size(), 0);
        ASSERT_EQ(log->recordCount(), 2) << direct;
        EXPECT_EQ(log->record(0).text, "Packed data claims 1000 unpacked bytes, more than the limit of 999");
    }
}

// The source's own error code, here -4, comes back unchanged instead of a general -1, whether the
// first read fails or a later one. The old contents are gone in both cases.
TEST(PackedBlock, FailedReadsOfTheSourceArePassedOn)
{
    const std::string block = packed(compressible(100));
    for (const int32_t goodCalls : {0, 1}) {
        test::FailingStream source(block, goodCalls, -4);
        MemoryStream target = memoryStreamOf("old");
        EXPECT_EQ(target.readPacked(source, 0, false), -4) << goodCalls << " good reads";
        EXPECT_EQ(target.size(), 0);
    }
}

TEST(PackedBlock, FailedAllocationsFailTheRead)
{
    ScopedLogger log;
    const std::string block = packed(compressible(100));
    for (const int32_t skip : {0, 1}) {
        MemoryStream source = memoryStreamOf(block);
        MemoryStream target;
        // Created after the source and target, so that their own allocations are not the ones that
        // fail. The skip count moves the failure from the first allocation of the read to the
        // second.
        test::AllocationFailure failure(1, skip);
        EXPECT_EQ(target.readPacked(source, 0, false), -1) << "skip " << skip;
        EXPECT_EQ(target.size(), 0);
    }
}

// A compressed block takes two writes, header then payload, so one good call puts the failure on
// the payload; raw bytes take a single write. A negative result is passed on as it is, while a
// short count such as 17 of 100 becomes -1 with a message.
TEST(PackedBlock, WriteStopsAtTheFirstFailedOrShortWrite)
{
    struct Case {
        bool compress;
        int32_t goodCalls;
        int32_t failure;
        int32_t expected;
        const char* message;
    };
    const Case cases[] = {
        {true, 0, -3, -3, ""},
        {true, 1, -3, -3, ""},
        {true, 1, 0, -1, "Can't write packed block (0 of "},
        {false, 0, -2, -2, ""},
        {false, 0, 17, -1, "Can't write packed block (17 of 100 bytes written)"},
    };
    const MemoryStream stream = memoryStreamOf(compressible(100));
    for (const Case& c : cases) {
        ScopedLogger log;
        test::FailingStream target(c.goodCalls, c.failure);
        EXPECT_EQ(stream.writePacked(target, test::PACK_LEVEL, c.compress), c.expected) << c.goodCalls << " good writes";
        // Just the start of the text is compared, because the payload size in it depends on how
        // well the data compressed.
        EXPECT_EQ(log->lastText().rfind(c.message, 0), 0u) << log->lastText();
    }
}

// A failed compression costs the compression, not the data: the 100 raw bytes are written without
// a header and the call still succeeds. The failure is forced in two ways, by a refused allocation
// and by level 42, which lies outside the range zlib accepts.
TEST(PackedBlock, FailedCompressionWritesTheRawBytes)
{
    const std::string original = compressible(100);
    const MemoryStream stream = memoryStreamOf(original);
    for (const bool failAllocation : {true, false}) {
        ScopedLogger log;
        MemoryStream target;
        {
            // A count of 0 lets allocations succeed, which leaves the bad level as the sole cause.
            // The scope ends before the checks, which allocate themselves.
            test::AllocationFailure failure(failAllocation ? 1 : 0);
            const int32_t badLevel = failAllocation ? test::PACK_LEVEL : 42;
            EXPECT_EQ(stream.writePacked(target, badLevel, true), 100);
        }
        EXPECT_EQ(contentsOf(target), original);
        ASSERT_EQ(log->recordCount(), 2);
        EXPECT_EQ(log->record(0).text,
                  "Failed compress memory stream (" + std::to_string(failAllocation ? Z_MEM_ERROR : Z_STREAM_ERROR) +
                      ")");
        EXPECT_EQ(log->record(1).text, "Can't compress memory data");
        EXPECT_EQ(log->record(1).kind, LOG_SYSERROR);
    }
}

// Both calls swap in a new buffer that the stream owns, and compressing also moves the position
// from 50 back to 0. The caller has to remember the unpacked size, as no header is kept here.
TEST(PackedBlock, CompressAndDecompressReplaceTheBuffer)
{
    const std::string original = compressible(20000);
    MemoryStream stream = memoryStreamOf(original);
    stream.setPosition(50);
    ASSERT_TRUE(stream.compress(9));
    EXPECT_LT(stream.size(), 20000);
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_TRUE(stream.ownsBuffer());
    ASSERT_TRUE(stream.decompress(20000));
    EXPECT_EQ(contentsOf(stream), original);
    EXPECT_EQ(stream.write("!", 1), 1) << "the adopted buffer still grows";
}

// Decompressing in place must not give up the old buffer until the new one is complete. The three
// rows fail on bad data, on 100 bytes that do not fit 10, and on a claim over the limit. This
// differs from readPacked and decompressFrom, which leave the stream empty on failure.
TEST(PackedBlock, FailedDecompressKeepsTheStream)
{
    const std::string zlibData = VALID_PAYLOAD;
    struct Case {
        std::string bytes;
        uint32_t unpackedSize;
        std::string message;
    };
    const Case cases[] = {
        {"not zlib at all", 100, "Failed decompress memory stream (" + std::to_string(Z_DATA_ERROR) + ")"},
        {zlibData, 10, "Failed decompress memory stream (" + std::to_string(Z_BUF_ERROR) + ")"},
        {zlibData, 0x80000000u, "Packed data claims 2147483648 unpacked bytes, more than the limit of 1073741824"},
    };
    for (const Case& c : cases) {
        ScopedLogger log;
        MemoryStream stream = memoryStreamOf(c.bytes);
        EXPECT_FALSE(stream.decompress(c.unpackedSize));
        EXPECT_EQ(contentsOf(stream), c.bytes);
        EXPECT_EQ(log->lastText(), c.message);
    }
}

// The source is read from position 3 but not advanced, so it can be read again. From position 0
// the input starts with abc, which is no zlib header, and inflating fails.
TEST(PackedBlock, DecompressFromReadsFromThePositionAndLeavesTheSource)
{
    MemoryStream source = memoryStreamOf("abc" + VALID_PAYLOAD);
    source.setPosition(3);
    MemoryStream target = memoryStreamOf("old");
    ASSERT_TRUE(target.decompressFrom(source, 100));
    EXPECT_EQ(contentsOf(target), compressible(100));
    EXPECT_EQ(source.tell(), 3);

    ScopedLogger log;
    source.setPosition(0);
    EXPECT_FALSE(target.decompressFrom(source, 100));
    EXPECT_EQ(target.size(), 0) << "a failed inflate leaves the stream empty";
}

// Source and target are one stream, so the compressed bytes must stay alive until inflating is
// done; clearing the target first would destroy the input.
TEST(PackedBlock, DecompressFromItselfWorks)
{
    MemoryStream stream = memoryStreamOf(VALID_PAYLOAD);
    ASSERT_TRUE(stream.decompressFrom(stream, 100));
    EXPECT_EQ(contentsOf(stream), compressible(100));
}

} // namespace
} // namespace kv
