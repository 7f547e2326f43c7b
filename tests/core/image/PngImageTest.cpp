/*
 * Checks PNG decoding, encoding and the loading of alpha from a PNG against files built in memory
 * with chosen colour types, depths and interlacing. PNG is lossless, so pixels are compared for
 * exact equality once red and blue have changed places, since files hold R, G, B and images hold
 * B, G, R. The malformed files are cut or patched copies of one good file. Failures are told apart
 * by the last log text, which names the step that stopped; the PNG library's own message is logged
 * just before it.
 */
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/image/PngImage.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "support/FailingStream.h"
#include "support/ImageSamples.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace kv {
namespace {

using test::Bytes;
using test::dataOf;
using test::imageOf;
using test::patternPixels;
using test::PngSample;
using test::pngFile;
using test::pixelsOf;

// An odd width that is no multiple of eight makes a 1-bit row end inside a byte, and unequal sides
// reveal swapped dimensions.
constexpr uint32_t PNG_WIDTH = 7;
constexpr uint32_t PNG_HEIGHT = 5;

// The channel count must fit the PNG colour type: 1 for grey (0), 3 for RGB (2), 2 for grey with
// alpha (4) and 4 for RGBA (6). Nothing here checks that the two agree.
std::string pngOf(int colourType, int channels)
{
    return pngFile(PngSample{PNG_WIDTH, PNG_HEIGHT, colourType, 8, false, patternPixels(PNG_WIDTH, PNG_HEIGHT, channels)});
}

// B, G, R (A) pixels of R, G, B (A) samples.
Bytes swapRedBlue(Bytes samples, int32_t channels)
{
    // The step is the pixel size, so a fourth sample, the alpha, stays where it is: 1, 2, 3, 4
    // becomes 3, 2, 1, 4. This needs 3 or 4 channels; with fewer, neighbouring pixels would be
    // mixed.
    for (size_t i = 0; i + 2 < samples.size(); i += static_cast<size_t>(channels))
        std::swap(samples[i], samples[i + 2]);
    return samples;
}

// The channels describe the file and bytesPerPixel the decoded image. They differ for grey, where
// 1 channel comes out as 3 bytes.
struct PictureCase {
    const char* what;
    int colourType;
    int channels;
    int32_t bytesPerPixel;
    bool alpha;
};

// GoogleTest calls this to name the case in its output; otherwise it would dump the struct's
// bytes.
void PrintTo(const PictureCase& c, std::ostream* out)
{
    *out << c.what;
}

class PngPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PngPicture, DecodesIntoBlueGreenRedPixels)
{
    const PictureCase c = GetParam();
    const Bytes samples = patternPixels(PNG_WIDTH, PNG_HEIGHT, c.channels);
    const std::string file = pngFile(PngSample{PNG_WIDTH, PNG_HEIGHT, c.colourType, 8, false, samples});
    ImageBuffer image;
    ASSERT_TRUE(decodeImage(dataOf(file), file.size(), image, false));
    EXPECT_EQ(image.width(), static_cast<int32_t>(PNG_WIDTH));
    EXPECT_EQ(image.height(), static_cast<int32_t>(PNG_HEIGHT));
    EXPECT_EQ(image.bytesPerPixel(), c.bytesPerPixel);
    EXPECT_EQ(image.hasAlpha(), c.alpha);
    Bytes expected;
    // Grey is repeated into three equal bytes, so it needs no swap; colour keeps its channel count
    // and only changes order.
    if (c.channels == 1) {
        for (const uint8_t grey : samples)
            expected.insert(expected.end(), {grey, grey, grey});
    } else {
        expected = swapRedBlue(samples, c.channels);
    }
    EXPECT_EQ(pixelsOf(image), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngPicture,
                         ::testing::Values(PictureCase{"grey", 0, 1, 3, false}, PictureCase{"RGB", 2, 3, 3, false},
                                           PictureCase{"RGBA", 6, 4, 4, true}));

TEST(PngImage, SixteenBitAndInterlacedFilesReadAsTheirEightBitForm)
{
    const Bytes samples = patternPixels(PNG_WIDTH, PNG_HEIGHT, 3);
    // A 16-bit PNG sample stores its high byte first. The wanted value goes there, and a different
    // one into the low byte: 0x12 is written as 12 48. A reader that kept the low byte would give
    // wrong pixels.
    Bytes wide;
    for (const uint8_t sample : samples)
        wide.insert(wide.end(), {sample, static_cast<uint8_t>(sample ^ 0x5A)});
    const std::string sixteen = pngFile(PngSample{PNG_WIDTH, PNG_HEIGHT, 2, 16, false, wide});
    const std::string interlaced = pngFile(PngSample{PNG_WIDTH, PNG_HEIGHT, 2, 8, true, samples});
    // Both files must decode to the same pixels as the plain 8-bit file would; the loop takes
    // pointers so the strings aren't copied.
    for (const std::string* file : {&sixteen, &interlaced}) {
        ImageBuffer image;
        ASSERT_TRUE(decodeImage(dataOf(*file), file->size(), image, false));
        EXPECT_EQ(pixelsOf(image), swapRedBlue(samples, 3));
    }
}

TEST(PngImage, OneBitGreyIsWidenedToEightBits)
{
    // 7 pixels per row in one byte: 1010101 (and a padding bit).
    const std::string file = pngFile(PngSample{PNG_WIDTH, 2, 0, 1, false, {0xAA, 0xAA}});
    ImageBuffer image;
    ASSERT_TRUE(decodeImage(dataOf(file), file.size(), image, false));
    // Two rows of 7 pixels at 3 bytes each make 42 bytes, so the padding bit must not have become
    // a pixel.
    ASSERT_EQ(image.pixelBytes(), 2 * 7 * 3);
    // Bits 1 and 0 must become 255 and 0, the full 8-bit range. Byte 0 belongs to pixel 0 (bit 1),
    // byte 3 to pixel 1 (bit 0) and byte 18 to pixel 6 (bit 1), the last of the first row.
    EXPECT_EQ(image.pixels()[0], 255);
    EXPECT_EQ(image.pixels()[3], 0);
    EXPECT_EQ(image.pixels()[18], 255);
}

TEST(PngImage, WritingAndReadingKeepsEveryPixel)
{
    // A round trip can't tell whether reader and writer share the same wrong byte order; the
    // PngPicture cases settle the order for the reader, and through it for the writer.
    for (const int32_t bytesPerPixel : {3, 4}) {
        ImageBuffer image = imageOf(PNG_WIDTH, PNG_HEIGHT, bytesPerPixel, patternPixels(PNG_WIDTH, PNG_HEIGHT, bytesPerPixel));
        MemoryStream stream;
        ASSERT_TRUE(encodePng(image, stream));
        ImageBuffer back;
        const std::string file = test::contentsOf(stream);
        ASSERT_TRUE(decodeImage(dataOf(file), file.size(), back, false));
        EXPECT_EQ(back.bytesPerPixel(), bytesPerPixel);
        EXPECT_EQ(pixelsOf(back), pixelsOf(image));
    }
}

TEST(PngImage, WriterRefusesMasksAndEmptyImages)
{
    ScopedLogger log;
    ImageBuffer mask = imageOf(2, 2, 3, patternPixels(2, 2, 3));
    ASSERT_TRUE(mask.setAlphaChannel(true, true, 0));
    MemoryStream stream;
    EXPECT_FALSE(encodePng(mask, stream));
    EXPECT_EQ(log->lastText(), "PNG READER: wrong data structure");
    EXPECT_FALSE(encodePng(ImageBuffer(), stream));
    // Neither refusal may leave anything behind, not even the PNG signature.
    EXPECT_EQ(stream.size(), 0);
}

TEST(PngImage, FailingWritesStopTheWriterAtTheStepTheyHit)
{
    const ImageBuffer image = imageOf(PNG_WIDTH, PNG_HEIGHT, 3, patternPixels(PNG_WIDTH, PNG_HEIGHT, 3));
    bool succeeded = false;
    // Each round lets one more write through before the stream fails, so the failure moves forward
    // through the writer until a round succeeds. The bound of 32 keeps a writer that never
    // succeeds from looping forever.
    for (int32_t goodWrites = 0; goodWrites < 32 && !succeeded; ++goodWrites) {
        ScopedLogger log;
        test::FailingStream stream(goodWrites, -1);
        succeeded = encodePng(image, stream);
        if (!succeeded) {
            // A failed write leaves two entries, the library's "Write Error" and then the message
            // of the step that was stopped. Only the start of the second is compared, since the
            // step changes from round to round.
            ASSERT_GE(log->recordCount(), 2);
            EXPECT_EQ(log->record(log->recordCount() - 2).text, "Write Error");
            EXPECT_EQ(log->lastText().rfind("PNG READER: Error during ", 0), 0u) << log->lastText();
        }
    }
    // This also fails if the writer needs more than 31 good writes, so a larger picture here may
    // call for a higher bound above.
    EXPECT_TRUE(succeeded);
}

TEST(PngImage, ReaderChecksTheSignatureAndLeavesTheStreamWhereItWas)
{
    ScopedLogger log;
    PngImage png;
    // Four bytes are fewer than the eight of a PNG signature, which is logged as a read failure.
    MemoryStream shortStream = test::memoryStreamOf("\x89PNG");
    EXPECT_FALSE(readPng(shortStream, png));
    EXPECT_EQ(log->lastText(), "PNG READER: File could not be read");
    // The position must be put back after a failure, so that another reader can try the same
    // stream from the start.
    EXPECT_EQ(shortStream.tell(), 0);

    MemoryStream other = test::memoryStreamOf("GIF89a and more bytes");
    // The log already holds the entry of the short stream, so the count is taken here and compared
    // instead of being expected to be zero.
    const int32_t records = log->recordCount();
    EXPECT_FALSE(readPng(other, png));
    EXPECT_EQ(log->recordCount(), records) << "a different format fails silently";
    EXPECT_EQ(other.tell(), 0);

    MemoryStream good = test::memoryStreamOf(pngOf(2, 3));
    ASSERT_TRUE(readPng(good, png));
    EXPECT_EQ(png.width, PNG_WIDTH);
    // Seven pixels of 3 bytes make rows of 21 bytes without padding. The row pointers point into
    // the one pixel block, so row 1 starts 21 bytes after its beginning.
    EXPECT_EQ(png.rowBytes, PNG_WIDTH * 3);
    EXPECT_EQ(png.rows[1], png.pixels.data() + PNG_WIDTH * 3);
    png.release();
    EXPECT_EQ(png.width, 0u);
    EXPECT_TRUE(png.pixels.empty());
}

// The size of the image before the mask is loaded, and the size it must have afterwards.
struct PngAlphaCase {
    const char* what;
    int32_t imageBytes; // 0: an empty image
    bool mono;
    int32_t expectedBytes;
};

void PrintTo(const PngAlphaCase& c, std::ostream* out)
{
    *out << c.what;
}

class PngAlpha : public ::testing::TestWithParam<PngAlphaCase> {};

TEST_P(PngAlpha, GreyGoesIntoTheAlphaByteAndTheColourStays)
{
    const PngAlphaCase c = GetParam();
    const Bytes grey = patternPixels(PNG_WIDTH, PNG_HEIGHT, 1);
    const std::string file = pngFile(PngSample{PNG_WIDTH, PNG_HEIGHT, 0, 8, false, grey});
    // An empty image has no colour, so the 3 only gives patternPixels a usable size; the pixels
    // are neither loaded into the image nor compared in that case.
    const Bytes colour = patternPixels(PNG_WIDTH, PNG_HEIGHT, c.imageBytes == 0 ? 3 : c.imageBytes);
    ImageBuffer image;
    if (c.imageBytes != 0)
        image = imageOf(PNG_WIDTH, PNG_HEIGHT, c.imageBytes, colour);
    ASSERT_TRUE(loadAlphaFromPng(image, dataOf(file), file.size(), c.mono));
    EXPECT_EQ(image.width(), static_cast<int32_t>(PNG_WIDTH));
    EXPECT_EQ(image.bytesPerPixel(), c.expectedBytes);
    EXPECT_TRUE(image.hasAlpha());
    const Bytes pixels = pixelsOf(image);
    for (size_t i = 0; i < grey.size(); ++i) {
        const size_t at = i * static_cast<size_t>(c.expectedBytes);
        // In a mono mask the grey value is the whole pixel, otherwise it is the fourth byte: for
        // pixel 2 that is byte 2 or byte 11.
        EXPECT_EQ(pixels[at + (c.mono ? 0 : 3)], grey[i]) << "pixel " << i;
        // Old and new pixel sizes can differ, so each side has its own index. When RGB grows to
        // RGBA, pixel 2 moves from byte 6 to byte 8. An empty image and a mono mask have no
        // earlier colour to keep.
        if (c.imageBytes != 0 && !c.mono) {
            EXPECT_EQ(pixels[at], colour[i * static_cast<size_t>(c.imageBytes)]) << "pixel " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PngAlpha,
                         ::testing::Values(PngAlphaCase{"into RGB", 3, false, 4}, PngAlphaCase{"into RGBA", 4, false, 4},
                                           PngAlphaCase{"as a mono mask", 3, true, 1},
                                           PngAlphaCase{"into an empty image", 0, false, 4},
                                           PngAlphaCase{"into an empty image as mono", 0, true, 1}));

// The mask's own colours must be ignored: only its fourth sample reaches the image. The image
// starts as run-length packets, where there is no place for an alpha byte per pixel, so it has to
// be unpacked on the way.
TEST(PngImage, RgbaMaskSuppliesItsAlphaAndPackedImagesAreExpandedFirst)
{
    const Bytes samples = patternPixels(PNG_WIDTH, PNG_HEIGHT, 4);
    const std::string file = pngFile(PngSample{PNG_WIDTH, PNG_HEIGHT, 6, 8, false, samples});
    ImageBuffer image;
    const Bytes colour(PNG_WIDTH * PNG_HEIGHT * 3, 0x11);
    const Bytes packets = test::rlePackets(colour, 3);
    ASSERT_TRUE(image.setLayout(PNG_WIDTH, PNG_HEIGHT, 3, IMAGE_RLE, static_cast<int32_t>(packets.size()),
                                static_cast<int32_t>(packets.size())));
    std::copy(packets.begin(), packets.end(), image.pixels());
    ASSERT_TRUE(loadAlphaFromPng(image, dataOf(file), file.size(), false));
    EXPECT_FALSE(image.isPacked());
    const Bytes pixels = pixelsOf(image);
    ASSERT_EQ(pixels.size(), PNG_WIDTH * PNG_HEIGHT * 4);
    for (size_t i = 0; i < PNG_WIDTH * PNG_HEIGHT; ++i) {
        // 0x11 is the flat colour that was packed, so this checks both the unpacking and that the
        // mask's colour stayed out.
        EXPECT_EQ(pixels[i * 4], 0x11);
        EXPECT_EQ(pixels[i * 4 + 3], samples[i * 4 + 3]);
    }
}

// The height is the same in all cases; imageWidth alone makes the sizes disagree.
struct AlphaRefusal {
    const char* what;
    std::string file;
    int32_t imageWidth;
    const char* message;
};

void PrintTo(const AlphaRefusal& c, std::ostream* out)
{
    *out << c.what;
}

class PngAlphaRefused : public ::testing::TestWithParam<AlphaRefusal> {};

TEST_P(PngAlphaRefused, LogsWhy)
{
    const AlphaRefusal& c = GetParam();
    ScopedLogger log;
    ImageBuffer image = imageOf(c.imageWidth, PNG_HEIGHT, 3, patternPixels(c.imageWidth, PNG_HEIGHT, 3));
    EXPECT_FALSE(loadAlphaFromPng(image, dataOf(c.file), c.file.size(), false));
    EXPECT_EQ(log->lastText(), c.message);
}

// The RGB file can be decoded but has no alpha to give, the grey file with alpha is already
// refused for its colour type, and the last file would be a good mask for an image 7 pixels wide,
// not 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PngAlphaRefused,
    ::testing::Values(AlphaRefusal{"RGB", pngOf(2, 3), PNG_WIDTH, "PNG READER: Can't load alpha from PNG"},
                      AlphaRefusal{"grey and alpha", pngOf(4, 2), PNG_WIDTH, "PNG READER: wrong PNG color scheme"},
                      AlphaRefusal{"other size", pngOf(0, 1), 3,
                                   "PNG READER: Can't load alpha. Image size is different: "
                                   "expected [3x5] but found [7x5]"}));

// Sets a big-endian u32 inside the IHDR chunk and mends its CRC, so only the
// value itself is wrong.
std::string withIhdrValue(std::string file, size_t offset, uint32_t value)
{
    // Offset 16 is the width and 20 the height: 8 bytes of signature, 4 of chunk length and 4 of
    // chunk type come before them. The highest byte goes first, so 900000 (0x000DBBA0) is stored
    // as 00 0D BB A0.
    for (size_t i = 0; i < 4; ++i)
        file[offset + i] = static_cast<char>(value >> (24 - 8 * i));
    // The CRC covers the 4 bytes of chunk type and the 13 bytes of header data, 17 in all from
    // offset 12, and is stored right behind them at 29. It must be computed after the value is
    // written; with a stale CRC the file would be refused for that reason instead.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, dataOf(file) + 12, 17));
    for (size_t i = 0; i < 4; ++i)
        file[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return file;
}

struct PngMalformedCase {
    const char* what;
    std::string file;
    const char* message;
};

void PrintTo(const PngMalformedCase& c, std::ostream* out)
{
    *out << c.what;
}

std::vector<PngMalformedCase> pngMalformedCases()
{
    const std::string good = pngOf(2, 3);
    std::string badCrc = good;
    badCrc[20] ^= 1; // height, without mending the CRC
    // The compressed data starts right after the four letters of the chunk type.
    const size_t data = good.find("IDAT") + 4;
    std::string badData = good;
    // The first two bytes are the zlib header and stay intact, so the next ten spoil the
    // compressed stream itself.
    for (size_t i = data + 2; i < data + 12; ++i)
        badData[i] = static_cast<char>(0xFF);
    // The cuts at 8 and 20 bytes end before the header is complete and so fail in init_io, while
    // the cut ten bytes into the image data fails in read_image. The 900000 x 900000 file passes
    // the library and has to be stopped by the engine's own limit, hence the different message.
    // The last two files are valid PNGs of colour types the engine does not take.
    return {
        {"signature only", good.substr(0, 8), "PNG READER: Error during init_io"},
        {"header cut short", good.substr(0, 20), "PNG READER: Error during init_io"},
        {"image data cut short", good.substr(0, data + 10), "PNG READER: Error during read_image"},
        {"header CRC wrong", badCrc, "PNG READER: Error during init_io"},
        {"image data corrupt", badData, "PNG READER: Error during read_image"},
        {"no width", withIhdrValue(good, 16, 0), "PNG READER: Error during init_io"},
        {"hostile width", withIhdrValue(good, 16, 0x7FFFFFFF), "PNG READER: Error during init_io"},
        {"hostile size within the library's limits", withIhdrValue(withIhdrValue(good, 16, 900000), 20, 900000),
         "Image of 900000x900000 pixels is refused: at most 16384 a side and 67108864 pixels are read"},
        {"palette", pngFile(PngSample{4, 1, 3, 8, false, {0, 1, 2, 3}}), "PNG READER: wrong PNG color scheme"},
        {"grey and alpha", pngOf(4, 2), "PNG READER: wrong PNG color scheme"},
    };
}

class PngMalformed : public ::testing::TestWithParam<PngMalformedCase> {};

TEST_P(PngMalformed, IsRefusedWithTheStepsMessage)
{
    const PngMalformedCase& c = GetParam();
    ScopedLogger log;
    ImageBuffer image;
    EXPECT_FALSE(decodeImage(dataOf(c.file), c.file.size(), image, false));
    // Only the last entry is compared, because the library may have logged its own message before
    // it.
    EXPECT_EQ(log->lastText(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngMalformed, ::testing::ValuesIn(pngMalformedCases()));

TEST(PngImage, LibraryMessagesReachTheLogBeforeTheStepsMessage)
{
    ScopedLogger log;
    // Twenty bytes hold the signature, the chunk's length and type, and the width, so the library
    // runs out of data inside the header.
    const std::string file = pngOf(2, 3).substr(0, 20);
    ImageBuffer image;
    EXPECT_FALSE(decodeImage(dataOf(file), file.size(), image, false));
    // Exactly two entries are expected: record 0 from the library and record 1 from the step that
    // failed.
    ASSERT_EQ(log->recordCount(), 2);
    EXPECT_EQ(log->record(0).text, "Read Error");
    EXPECT_EQ(log->record(0).kind, LOG_ERROR);
}

} // namespace
} // namespace kv
