/*
 * Checks the font header reader and writer against each other: a FontHeaderImage is written to
 * memory, and KvFontHandler::create reads the bytes back. The layout is a magic, four values, then
 * two tables, each a count followed by its records. On success create returns the number of bytes
 * read and hands over an object; on failure it returns a negative result and leaves the pointer
 * null. Damaged bytes and streams that fail after a set number of calls cover the error paths.
 */
#include "core/log/Logger.h"
#include "core/resource/KvFontHandler.h"
#include "kvfont/FontHeaderWriter.h"
#include "support/FailingStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace kv {
namespace {

std::string fontBytes(const FontHeaderImage& image)
{
    MemoryStream out;
    // EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a function that
    // returns a value.
    EXPECT_GE(writeFontHeader(out, image), 0);
    return test::contentsOf(out);
}

// Each record is filled with its own byte, so a swapped or shifted record shows up: the third
// large record holds 0x10 + 2 = 0x12. The negative fourth value checks that the sign survives.
FontHeaderImage sampleFont()
{
    FontHeaderImage image;
    image.value1 = 11;
    image.value2 = 22;
    image.value3 = 33;
    image.value4 = -44;
    for (uint8_t i = 0; i < 3; ++i) {
        std::array<uint8_t, 32> record{};
        record.fill(static_cast<uint8_t>(0x10 + i));
        image.records32.push_back(record);
    }
    std::array<uint8_t, 16> small{};
    small.fill(0xAB);
    image.records16.push_back(small);
    small.fill(0xCD);
    image.records16.push_back(small);
    return image;
}

TEST(KvFontHandler, ReadsValuesAndTablesInFileOrder)
{
    ScopedLogger log;
    const std::string bytes = fontBytes(sampleFont());
    // The 28 bytes are seven four-byte fields: the magic, four values and two counts. With 96 and
    // 32 bytes of records the file has 156.
    ASSERT_EQ(bytes.size(), 28u + 3 * 32 + 2 * 16);
    MemoryStream stream = test::memoryStreamOf(bytes);

    std::unique_ptr<KvFontHandler> font;
    EXPECT_EQ(KvFontHandler::create(stream, font), static_cast<int32_t>(bytes.size()));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->value1, 11);
    EXPECT_EQ(font->value2, 22);
    EXPECT_EQ(font->value3, 33);
    EXPECT_EQ(font->value4, -44);
    ASSERT_EQ(font->records32.count(), 3);
    ASSERT_EQ(font->records16.count(), 2);
    EXPECT_EQ(font->records32[2].bytes[31], 0x12);
    EXPECT_EQ(font->records16[0].bytes[0], 0xAB);
    EXPECT_EQ(font->records16[1].bytes[15], 0xCD);
    EXPECT_EQ(log->recordCount(), 0);

    font->release();
    EXPECT_EQ(font->records32.count(), 0);
    EXPECT_EQ(font->records16.data(), nullptr);
}

TEST(KvFontHandler, EmptyTablesMakeTheSmallestFile)
{
    const std::string bytes = fontBytes(FontHeaderImage{});
    EXPECT_EQ(bytes.size(), static_cast<size_t>(KvFontHandler::EMPTY_FILE_SIZE));
    MemoryStream stream = test::memoryStreamOf(bytes);
    std::unique_ptr<KvFontHandler> font;
    EXPECT_EQ(KvFontHandler::create(stream, font), KvFontHandler::EMPTY_FILE_SIZE);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->records32.empty());
    EXPECT_TRUE(font->records16.empty());
}

// Takes the bytes by value, so the caller's good copy stays intact. memcpy is used because the
// offset need not be aligned; offset + 4 must lie within the text.
std::string withInt(std::string bytes, size_t offset, int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
    return bytes;
}

TEST(KvFontHandler, MalformedFilesGiveNoObject)
{
    const std::string good = fontBytes(sampleFont());
    // The magic, four values and first count take 24 bytes and the first table 96, so the second
    // count starts at byte 120.
    const size_t count2At = 24 + 3 * 32;
    FontHeaderImage badMagic = sampleFont();
    badMagic.magic = 0x239AD4FB;

    // The cuts follow the layout: 18 falls inside the fourth value, 24 + 40 leaves one large
    // record and 8 bytes of the next. The huge counts also test the size arithmetic: 0x08000000
    // records of 16 bytes make 2^31 bytes, one more than an int32_t can hold.
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {"", "an empty file"},
        {good.substr(0, 3), "a magic cut short"},
        {fontBytes(badMagic), "a wrong magic"},
        {good.substr(0, 4), "nothing after the magic"},
        {good.substr(0, 18), "a value cut short"},
        {good.substr(0, 20), "no first count"},
        {good.substr(0, 24), "a first table missing"},
        {good.substr(0, 24 + 40), "a first table cut inside"},
        {good.substr(0, count2At), "no second count"},
        {good.substr(0, count2At + 4), "the file ends right after a non-zero second count"},
        {good.substr(0, count2At + 4 + 20), "a second table cut inside"},
        {withInt(good, 20, -1), "a negative first count"},
        {withInt(good, 20, 0x7FFFFFFF), "a first count far beyond the file"},
        {withInt(good, count2At, -5), "a negative second count"},
        {withInt(good, count2At, 0x08000000), "a second count far beyond the file"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        MemoryStream stream = test::memoryStreamOf(c.bytes);
        // Starts with an object in place, so the null check shows that create clears what it was
        // given.
        auto font = std::make_unique<KvFontHandler>();
        EXPECT_EQ(KvFontHandler::create(stream, font), -1) << c.what;
        EXPECT_EQ(font, nullptr) << c.what;
    }
}

TEST(KvFontHandler, PassesOnAFailingStreamsError)
{
    const std::string good = fontBytes(sampleFont());
    // Moves the failure one call further each time. The -7 differs from the -1 of malformed files,
    // so the stream's own error has to come through unchanged.
    for (int32_t goodCalls = 0; goodCalls < 9; ++goodCalls) {
        ScopedLogger log;
        test::FailingStream stream(good, goodCalls, -7);
        std::unique_ptr<KvFontHandler> font;
        EXPECT_EQ(KvFontHandler::create(stream, font), -7) << goodCalls << " good calls";
        EXPECT_EQ(font, nullptr);
    }
}

TEST(FontHeaderWriter, AFailedOrShortWriteFailsTheHeader)
{
    // The sample takes twelve writes: five fields, then each table's count
    // and records.
    for (const int32_t failure : {-7, 0, 3}) {
        for (int32_t goodCalls = 0; goodCalls < 12; ++goodCalls) {
            test::FailingStream out(goodCalls, failure);
            const int32_t result = writeFontHeader(out, sampleFont());
            EXPECT_LT(result, 0) << failure << " after " << goodCalls << " good calls";
            if (failure < 0) {
                EXPECT_EQ(result, failure);
            }
        }
    }
    // The twelve are 5 fields + (1 + 3) + (1 + 2), one write per count and per record. A
    // thirteenth write would fail here, so success shows that no more are made.
    test::FailingStream out(12, 0);
    EXPECT_EQ(writeFontHeader(out, sampleFont()), static_cast<int32_t>(fontBytes(sampleFont()).size()));
}

} // namespace
} // namespace kv
