// Mesh streams: the records of every format, growth, component access and
// comparison, the body and chunk forms, and chunks as outside input.
#include "core/log/Logger.h"
#include "render/device/mesh/KvMeshStreamFormats.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kv {
namespace {

// A chunk of `count` vertices of a format, each byte of the records its
// offset (mod 251), written by the stream classes themselves.
std::string chunkOf(int32_t formatId, int32_t count)
{
    std::unique_ptr<KvMeshStream> stream = KvMeshStream::create(formatId, count);
    EXPECT_NE(stream, nullptr);
    // 251 is a prime larger than every stride used here, so consecutive records get different
    // bytes and a record copied to the wrong place shows up in a comparison.
    for (int32_t i = 0; i < stream->bytes(); ++i)
        stream->data()[i] = static_cast<uint8_t>(i % 251);
    MemoryStream out;
    // The 12 bytes ahead of the records are three 32-bit words: the magic at offset 0, the format
    // id at 4 and the vertex count at 8. The malformed cases below patch them at these offsets.
    EXPECT_EQ(KvMeshStream::writeChunk(*stream, out), 12 + stream->bytes());
    return test::contentsOf(out);
}

// Overwrites four bytes in the host's byte order and never grows the string, so `at + 4` must not
// exceed its size.
void putWord(std::string& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}

TEST(KvMeshStream, CreateMakesZeroedRecordsOfTheFormatAndRefusesOtherIds)
{
    // The ids run from 0 to VERTEX_FORMAT_COUNT - 1, so the count itself is the first one refused,
    // and a negative id must not index the table either.
    EXPECT_EQ(KvMeshStream::create(VERTEX_FORMAT_COUNT), nullptr);
    EXPECT_EQ(KvMeshStream::create(-1), nullptr);
    EXPECT_EQ(KvMeshStream::create(VERTEX_FORMAT_NONE), nullptr);
    for (int32_t id = 0; id < VERTEX_FORMAT_COUNT; ++id) {
        std::unique_ptr<KvMeshStream> stream = KvMeshStream::create(id, 3);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->formatId(), id);
        EXPECT_EQ(stream->count(), 3);
        EXPECT_EQ(stream->bytes(), 3 * vertexFormat(id).stride);
        // Counting zero bytes over the whole block covers every record, including components that
        // no accessor touches here.
        EXPECT_EQ(std::count(stream->data(), stream->data() + stream->bytes(), 0), stream->bytes());
    }
    EXPECT_EQ(KvMeshStream::create(48, 3)->stride(), 24);
}

TEST(KvMeshStream, AppendsDoubleTheCapacityFromOne)
{
    KvMeshStream_KvMS_D stream;
    // The append counts are running totals, not additions. The third append finds a capacity of 2
    // full and gets 4, the fifth gets 8 and the ninth 16, while the fourth and eighth fit in what
    // is already there.
    const struct {
        int32_t appends;
        int32_t capacity;
    } steps[] = {{1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}};
    int32_t appended = 0;
    for (const auto& step : steps) {
        // append returns the index of the vertex it added, so the first call must give 0. The
        // counter is compared before it is incremented.
        while (appended < step.appends)
            EXPECT_EQ(stream.append(), appended++);
        EXPECT_EQ(stream.capacity(), step.capacity) << step.appends;
    }
    // Clearing gives the storage back as well as resetting the count, so pointers taken from
    // data() earlier must not be used afterwards.
    stream.clear();
    EXPECT_EQ(stream.count(), 0);
    EXPECT_EQ(stream.capacity(), 0);
    EXPECT_EQ(stream.data(), nullptr);
}

TEST(KvMeshStream, ComponentsAreReadAndWrittenWhereTheTableSays)
{
    KvMeshStream_KvMS2_W_LMC_BUMP stream;
    ASSERT_TRUE(stream.resize(2));
    stream.set(1, VERTEX_BLENDWEIGHTS, VertexWeights {0.1f, 0.2f, 0.3f, 0.4f});
    stream.set(1, VERTEX_COLOR, 0xFF102030u);
    stream.set(1, VERTEX_TEXCOORD1, VertexUV {5.0f, 6.0f});
    EXPECT_EQ(stream[1].blendWeights, (VertexWeights {0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(stream[1].color, 0xFF102030u);
    // Vertex 1 starts one stride of 84 bytes in. Its second texture coordinates follow position
    // (12), normal (12), colour (4), first coordinates (8) and lightmap coordinates (8), which
    // makes 44.
    EXPECT_EQ(stream.pointer(1, VERTEX_TEXCOORD1), stream.data() + 84 + 44);
    // A value of the wrong kind for the component is not written.
    stream.set(1, VERTEX_COLOR, Vector3 {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(stream[1].color, 0xFF102030u);
}

TEST(KvMeshStream, AComponentTheFormatLacksIsNotThere)
{
    KvMeshStream_KvMS_D stream;
    ASSERT_TRUE(stream.resize(1));
    EXPECT_FALSE(stream.has(VERTEX_NORMAL));
    EXPECT_EQ(stream.pointer(0, VERTEX_NORMAL), nullptr);
    // Values that a default or a zeroed record could not produce, so a failed get that still wrote
    // to its output would be noticed.
    Vector3 untouched {7.0f, 8.0f, 9.0f};
    EXPECT_FALSE(stream.get(0, VERTEX_NORMAL, untouched));
    EXPECT_EQ(untouched, (Vector3 {7.0f, 8.0f, 9.0f}));
    stream.set(0, VERTEX_NORMAL, Vector3 {1.0f, 1.0f, 1.0f});
    // Setting a missing component must not spill into its neighbours: all 20 bytes of the record
    // are still zero.
    EXPECT_EQ(std::count(stream.data(), stream.data() + stream.bytes(), 0), stream.bytes());
    // Comparing a missing component gives false even against a zero vector, so absent is not
    // treated as equal to zero.
    EXPECT_FALSE(stream.equal(0, VERTEX_NORMAL, Vector3 {}));
}

TEST(KvMeshStream, VectorsCompareByDistanceTheRestBitForBit)
{
    KvMeshStream_KvMS_W_DC_N stream;
    ASSERT_TRUE(stream.resize(1));
    stream.set(0, VERTEX_POSITION, Vector3 {1.0f, 2.0f, 3.0f});
    stream.set(0, VERTEX_TEXCOORD0, VertexUV {0.0f, 1.0f});
    stream.set(0, VERTEX_BLENDINDICES, 0x01020304u);
    // The two positions are 0.001 apart and count as equal, while 0.01 apart does not: the
    // tolerance lies between these distances.
    EXPECT_TRUE(stream.equal(0, VERTEX_POSITION, Vector3 {1.001f, 2.0f, 3.0f}));
    EXPECT_FALSE(stream.equal(0, VERTEX_POSITION, Vector3 {1.01f, 2.0f, 3.0f}));
    EXPECT_TRUE(stream.equal(0, VERTEX_TEXCOORD0, VertexUV {0.0f, 1.0f}));
    // As floats, -0.0 and 0.0 are equal, but their sign bits differ, so this fails only because
    // texture coordinates are compared as raw bits.
    EXPECT_FALSE(stream.equal(0, VERTEX_TEXCOORD0, VertexUV {-0.0f, 1.0f}));
    EXPECT_TRUE(stream.equal(0, VERTEX_BLENDINDICES, 0x01020304u));
    EXPECT_FALSE(stream.equal(0, VERTEX_BLENDINDICES, 0x01020305u));
}

TEST(KvMeshStream, TheBodyIsTheCountThenTheRecords)
{
    KvMeshStream_KvMS_D stream;
    ASSERT_TRUE(stream.resize(2));
    stream.set(1, VERTEX_POSITION, Vector3 {1.0f, 0.0f, 0.0f});
    MemoryStream out;
    // Four bytes of count plus two records of 20 bytes each. The body carries neither magic nor
    // format id, so a reader has to know the format already.
    EXPECT_EQ(stream.writeBody(out), 44);
    const std::string bytes = test::contentsOf(out);
    ASSERT_EQ(bytes.size(), 44u);
    // The explicit length is needed because the literal contains zero bytes, at which the string
    // would otherwise end.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\0\0\0", 4));
    // Vertex 1 starts at 4 + 20 = 24, and its first float is the x of the position, stored with
    // the low byte first.
    EXPECT_EQ(bytes.substr(24, 4), std::string("\0\0\x80\x3f", 4)); // 1.0f at vertex 1
}

TEST(KvMeshStream, EveryFormatComesBackFromItsChunk)
{
    for (int32_t id = 0; id < VERTEX_FORMAT_COUNT; ++id) {
        const std::string chunk = chunkOf(id, 5);
        MemoryStream in = test::memoryStreamOf(chunk);
        std::unique_ptr<KvMeshStream> read;
        // On success the reader returns the number of bytes it consumed, header included, which
        // must be the whole chunk.
        ASSERT_EQ(KvMeshStream::readNewChunk(in, read), static_cast<int32_t>(chunk.size())) << id;
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->formatId(), id);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(read->data()), static_cast<size_t>(read->bytes())),
            chunk.substr(12));
    }
}

TEST(KvMeshStream, AnEmptyChunkReadsTwelveBytes)
{
    MemoryStream in = test::memoryStreamOf(chunkOf(4, 0));
    std::unique_ptr<KvMeshStream> read;
    // An empty stream is a valid result: the return value is positive and the pointer is set,
    // whereas a refused chunk gives a negative value and a null pointer.
    EXPECT_EQ(KvMeshStream::readNewChunk(in, read), 12);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->count(), 0);
}

// Each malformed chunk is refused by both readers (a chunk of another format
// only by the one that reads into an existing stream): the new-stream reader
// leaves its pointer null, and the existing stream (format 5, two vertices)
// keeps what it held unless the header was right and only the body is bad.
TEST(KvMeshStream, MalformedChunksAreRefused)
{
    ScopedLogger log;
    const std::string good = chunkOf(5, 2);
    struct Case {
        const char* what;
        std::string bytes;
        // Set when magic and format are right, so that the failure comes later. The existing
        // stream may have been changed by then, and its contents are not checked.
        bool headerFine;
        // Set when the chunk is valid by itself and only mismatches the existing stream's format.
        bool newStreamReads = false;
    };
    std::vector<Case> cases;
    // Flipping each of the 32 bits in turn shows that the whole magic word is compared, not just a
    // part of it.
    for (int32_t bit = 0; bit < 32; ++bit) {
        std::string bytes = good;
        putWord(bytes, 0, KvMeshStream::CHUNK_MAGIC ^ (1u << bit));
        cases.push_back({"magic with one bit changed", bytes, false});
    }
    std::string otherFormat = chunkOf(4, 2);
    cases.push_back({"a format-4 chunk", otherFormat, false, true});
    // Valid ids end at 48, so 49 is the first one past the table. 0xFFFFFFFF reads as -1 in a
    // signed 32-bit id and must be caught at the lower bound.
    for (const uint32_t format : {49u, 50u, 0xFFFFFFFFu}) {
        std::string bytes = good;
        putWord(bytes, 4, format);
        cases.push_back({"a format outside the table", bytes, false});
    }
    // A count of 3 asks for one record more than there is. The others strain the size calculation:
    // at 52 bytes a record, 0x80000000 records come to 0 in 32-bit arithmetic and 0x04000000
    // exceed the signed range. The first two are also negative as signed counts.
    for (const uint32_t count : {0xFFFFFFFFu, 0x80000000u, 3u, 0x7FFFFFFFu, 0x04000000u}) {
        std::string bytes = good;
        putWord(bytes, 8, count);
        cases.push_back({"a count beyond the data", bytes, true});
    }
    // Six bytes end inside the format word and ten inside the count, while the last case lacks a
    // single byte of the final record.
    cases.push_back({"a header cut short", good.substr(0, 6), false});
    cases.push_back({"a count cut short", good.substr(0, 10), true});
    cases.push_back({"records cut short", good.substr(0, good.size() - 1), true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream in = test::memoryStreamOf(c.bytes);
        // The pointer starts out holding a stream, so the null check below proves that the reader
        // resets it on failure.
        std::unique_ptr<KvMeshStream> read = KvMeshStream::create(0, 1);
        if (!c.newStreamReads) {
            EXPECT_LT(KvMeshStream::readNewChunk(in, read), 0);
            EXPECT_EQ(read, nullptr);
        }

        KvMeshStream_KvMS_W_D_N existing;
        ASSERT_TRUE(existing.resize(2));
        existing.data()[0] = 0x5A;
        // Each reader gets its own stream over the same bytes, since the first read may have moved
        // the position.
        MemoryStream again = test::memoryStreamOf(c.bytes);
        EXPECT_LT(KvMeshStream::readChunk(existing, again), 0);
        if (!c.headerFine) {
            EXPECT_EQ(existing.count(), 2);
            EXPECT_EQ(existing.data()[0], 0x5A);
        }
    }
}

TEST(KvMeshStream, AFailingStreamPassesItsResultOn)
{
    const std::string chunk = chunkOf(2, 3);
    // The reader still fails after two good calls because it has to fetch records too. The written
    // stream is empty, so two calls complete its 12-byte header and no third one follows for the
    // records.
    for (const int32_t goodCalls : {0, 1, 2}) {
        test::FailingStream in(chunk, goodCalls, -7);
        std::unique_ptr<KvMeshStream> read;
        EXPECT_EQ(KvMeshStream::readNewChunk(in, read), -7) << goodCalls;
        EXPECT_EQ(read, nullptr);
        KvMeshStream_KvMS_DC stream;
        test::FailingStream out(goodCalls, -7);
        EXPECT_EQ(KvMeshStream::writeChunk(stream, out), goodCalls == 2 ? 12 : -7) << goodCalls;
    }
}

TEST(KvMeshStream, CopyingIntoTheFallbackTakesTheHeadOfEveryRecord)
{
    std::unique_ptr<KvMeshStream> source = KvMeshStream::create(33, 3);
    // The source holds 3 * 72 = 216 bytes, fewer than 256, so no value repeats and each byte
    // identifies its own offset.
    for (int32_t i = 0; i < source->bytes(); ++i)
        source->data()[i] = static_cast<uint8_t>(i);
    std::unique_ptr<KvMeshStream> target = KvMeshStream::create(vertexFormat(33).fallback, 3);
    KvMeshStream::copyVerticesTo(*source, *target);
    ASSERT_EQ(target->stride(), 40);
    // The strides differ, so each record has to be placed separately: target bytes 40 to 79 come
    // from source bytes 72 to 111. One block copy would be right for the first record only.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(target->data() + i * 40, source->data() + i * 72, 40), 0) << i;
}

} // namespace
} // namespace kv
