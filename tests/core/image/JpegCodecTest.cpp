/*
 * Checks the JPEG writer and reader against each other and feeds the reader files it must refuse.
 * Pictures come from a generated pattern and are compressed in memory by engineJpeg or directly by
 * encodeJpeg and compressJpeg. Decoded pixels are compared by mean difference, because JPEG does
 * not give back the exact bytes. The refusal tests start from a good file, find a marker in it,
 * patch or cut the bytes there and expect false from decompressJpeg. Log texts are compared as
 * well, so a change of wording in the codec shows up here.
 */
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/image/JpegCodec.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "support/AllocationFailure.h"
#include "support/FailingStream.h"
#include "support/ImageSamples.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

using test::Bytes;
using test::dataOf;
using test::imageOf;
using test::meanDifference;
using test::patternPixels;
using test::pixelsOf;

// Width and height differ, so a swap of the two would be noticed by the size checks.
constexpr int32_t JPEG_WIDTH = 64;
constexpr int32_t JPEG_HEIGHT = 48;

// The JPEG the engine writes of a pattern picture.
std::string engineJpeg(int32_t width = JPEG_WIDTH, int32_t height = JPEG_HEIGHT, int32_t bytesPerPixel = 3,
                       int32_t quality = SAVE_SCREENSHOT_QUALITY)
{
    // Only an EXPECT is possible below, since the ASSERT macros return without a value and this
    // function has to return a string. A failed write is therefore reported and the callers go on
    // with whatever bytes the stream holds.
    const ImageBuffer image = imageOf(width, height, bytesPerPixel, patternPixels(width, height, bytesPerPixel));
    MemoryStream stream;
    EXPECT_GT(encodeJpeg(image, stream, quality), 0);
    return test::contentsOf(stream);
}

// Drops every fourth byte: the colour of a 4-byte pixel block.
Bytes colourOf(const Bytes& pixels)
{
    Bytes colour;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Of each group of four, indices 0, 1 and 2 stay and 3 goes: eight input bytes leave those
        // at 0, 1, 2, 4, 5 and 6.
        if (i % 4 != 3)
            colour.push_back(pixels[i]);
    }
    return colour;
}

TEST(JpegCodec, ScreenshotIsACompleteJpegThatDecodesBack)
{
    // Both layouts must come back with 3 bytes per pixel, because the file carries no alpha.
    for (const int32_t bytesPerPixel : {3, 4}) {
        SCOPED_TRACE(bytesPerPixel);
        const ImageBuffer image = imageOf(JPEG_WIDTH, JPEG_HEIGHT, bytesPerPixel, patternPixels(JPEG_WIDTH, JPEG_HEIGHT, bytesPerPixel));
        MemoryStream stream;
        const int32_t written = encodeJpeg(image, stream, SAVE_SCREENSHOT_QUALITY);
        const std::string file = test::contentsOf(stream);
        // The writer's return value is the number of bytes it put into the stream. Both checks are
        // ASSERTs because the lines below index from the end, and file.size() - 2 would wrap round
        // on an empty string.
        ASSERT_EQ(written, static_cast<int32_t>(file.size()));
        ASSERT_GT(file.size(), 4u);
        // A JPEG begins with the start-of-image marker FF D8 and closes with the end-of-image
        // marker FF D9.
        EXPECT_EQ(static_cast<uint8_t>(file[0]), 0xFF);
        EXPECT_EQ(static_cast<uint8_t>(file[1]), 0xD8);
        EXPECT_EQ(static_cast<uint8_t>(file[file.size() - 2]), 0xFF);
        EXPECT_EQ(static_cast<uint8_t>(file[file.size() - 1]), 0xD9);

        ImageBuffer back;
        ASSERT_TRUE(decodeImage(dataOf(file), file.size(), back, false));
        EXPECT_EQ(back.width(), JPEG_WIDTH);
        EXPECT_EQ(back.height(), JPEG_HEIGHT);
        EXPECT_EQ(back.bytesPerPixel(), 3);
        const Bytes original = pixelsOf(image);
        // The source of the 4-byte round still holds alpha that the file lost, so it is stripped
        // first and both sides have 3 bytes per pixel. The limit of 3.0 leaves room for
        // compression loss.
        EXPECT_LT(meanDifference(pixelsOf(back), bytesPerPixel == 4 ? colourOf(original) : original), 3.0);
    }
}

TEST(JpegCodec, WithAlphaEveryPixelGetsOpaqueAlpha)
{
    const std::string file = engineJpeg();
    ImageBuffer image;
    ASSERT_TRUE(decompressJpeg(image, dataOf(file), file.size(), true));
    EXPECT_EQ(image.bytesPerPixel(), 4);
    EXPECT_TRUE(image.hasAlpha());
    const Bytes pixels = pixelsOf(image);
    // Alpha is the last byte of each pixel, hence the start at 3 and the step of 4; index 7 is
    // reported as pixel 1.
    for (size_t i = 3; i < pixels.size(); i += 4)
        ASSERT_EQ(pixels[i], 255) << "pixel " << i / 4;
    // The colour must match the same 3-byte pattern that engineJpeg compressed, so asking for
    // alpha may not shift or reorder the other bytes.
    EXPECT_LT(meanDifference(colourOf(pixels), patternPixels(JPEG_WIDTH, JPEG_HEIGHT, 3)), 3.0);
}

TEST(JpegCodec, HigherQualityKeepsMoreDetail)
{
    // The two files differ in quality alone. Both checks compare one against the other instead of
    // against fixed numbers, so they don't depend on the exact sizes or losses of the JPEG
    // library.
    const std::string low = engineJpeg(JPEG_WIDTH, JPEG_HEIGHT, 3, 10);
    const std::string high = engineJpeg(JPEG_WIDTH, JPEG_HEIGHT, 3, 95);
    EXPECT_LT(low.size(), high.size());
    ImageBuffer lowImage;
    ImageBuffer highImage;
    ASSERT_TRUE(decompressJpeg(lowImage, dataOf(low), low.size(), false));
    ASSERT_TRUE(decompressJpeg(highImage, dataOf(high), high.size(), false));
    const Bytes original = patternPixels(JPEG_WIDTH, JPEG_HEIGHT, 3);
    EXPECT_LT(meanDifference(pixelsOf(highImage), original), meanDifference(pixelsOf(lowImage), original));
}

// A small JPEG whose frame header declares a picture far larger than the
// limit: refused by its declared size before a line is decoded. The size
// fields follow the start-of-frame marker (FF C0), its length and the sample
// precision: height at +5, width at +7, both big-endian.
TEST(JpegCodec, DeclaredSizesBeyondTheLimitAreRefusedBeforeDecoding)
{
    struct Case {
        uint16_t width;
        uint16_t height;
        bool read;
        const char* what;
    };
    // Each refused case breaks one rule only. 65300 x 255 is 16651500 pixels, well under the pixel
    // limit, so the side alone must refuse it. 16384 x 4097 has sides within the limit but
    // 67125248 pixels, which is 16384 more than the 67108864 allowed. The last case writes the
    // true size back and so shows that the patching itself does no harm.
    const Case cases[] = {
        {65'300, 255, false, "wider than 16384"},
        {255, 65'300, false, "higher than 16384"},
        {16'384, 4'097, false, "more than 64 Mpixels"},
        {64, 48, true, "the writer's own size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file is made for each case, because the lines below overwrite its size fields.
        std::string jpeg = engineJpeg();
        const size_t frame = jpeg.find("\xFF\xC0");
        // Without this stop, npos + 5 would wrap round to 4 and the patch would land in the file's
        // first segment.
        ASSERT_NE(frame, std::string::npos);
        // The high byte goes first: a height of 4097 is 0x1001 and is stored as 10 01.
        jpeg[frame + 5] = static_cast<char>(c.height >> 8);
        jpeg[frame + 6] = static_cast<char>(c.height & 0xFF);
        jpeg[frame + 7] = static_cast<char>(c.width >> 8);
        jpeg[frame + 8] = static_cast<char>(c.width & 0xFF);
        ScopedLogger log;
        ImageBuffer image;
        EXPECT_EQ(decompressJpeg(image, dataOf(jpeg), jpeg.size(), false), c.read);
        if (!c.read) {
            EXPECT_EQ(log->lastText(), "Image of " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                           " pixels is refused: at most 16384 a side and 67108864 pixels are read");
            // The refusal has to come before the image gets its layout, so the new ImageBuffer
            // still has width 0.
            EXPECT_EQ(image.width(), 0);
        }
    }
}

// Compressed data that ends before the picture does (cut inside the scan,
// the end-of-image marker after it) is refused instead of shown with its
// missing part made up.
TEST(JpegCodec, DataThatEndsBeforeThePictureIsRefused)
{
    const std::string whole = engineJpeg(256, 256);
    // FF DA is the start-of-scan marker; the compressed picture data follows its header.
    const size_t scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    ImageBuffer image;
    // The uncut file must decode first, so that the refusal below can only come from the cut.
    ASSERT_TRUE(decompressJpeg(image, dataOf(whole), whole.size(), false));
    // Everything before the scan stays, with a third of what follows. If the scan began at 600 in
    // a file of 3600 bytes, 600 + 1000 bytes would be kept. The end marker is put back so that the
    // file still closes properly and only the picture data is short.
    const std::string cut = whole.substr(0, scan + (whole.size() - scan) / 3) + "\xFF\xD9";
    EXPECT_FALSE(decompressJpeg(image, dataOf(cut), cut.size(), false));
}

TEST(JpegCodec, OnePixelImageAndAGrowingWorkBufferGiveTheSameFiles)
{
    // One pixel is the smallest picture there is and fills only a corner of a JPEG block, so the
    // writer has to pad the rest and the reader has to drop it again.
    const ImageBuffer dot = imageOf(1, 1, 3, {10, 200, 30});
    JpegBlock block;
    ASSERT_TRUE(compressJpeg(dot, 60, block));
    ImageBuffer back;
    ASSERT_TRUE(decompressJpeg(back, block.bytes.get(), block.size, false));
    EXPECT_EQ(back.width(), 1);

    const ImageBuffer image = imageOf(JPEG_WIDTH, JPEG_HEIGHT, 3, patternPixels(JPEG_WIDTH, JPEG_HEIGHT, 3));
    JpegBlock roomy;
    JpegBlock tight;
    ASSERT_TRUE(compressJpeg(image, 60, roomy));
    // The last argument is the starting size of the work buffer. Sixteen bytes can't hold even the
    // headers, so the buffer must grow while data is already in it; bytes lost or doubled in a
    // move would make the two results differ.
    ASSERT_TRUE(compressJpeg(image, 60, tight, 16));
    // Sizes are compared first and end the test if they differ, so the byte comparison below works
    // on equal lengths.
    ASSERT_EQ(tight.size, roomy.size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tight.bytes.get()), tight.size),
              std::string(reinterpret_cast<const char*>(roomy.bytes.get()), roomy.size));
}

TEST(JpegCodec, FailedGrowthFailsTheWriteWithoutLeaking)
{
    ScopedLogger log;
    const ImageBuffer image = imageOf(JPEG_WIDTH, JPEG_HEIGHT, 3, patternPixels(JPEG_WIDTH, JPEG_HEIGHT, 3));
    JpegBlock block;
    {
        // The first allocation is the 16-byte work buffer, the second its growth.
        test::AllocationFailure failure(1, 1);
        // The failure object lives only inside these braces, so the checks after them can allocate
        // normally.
        EXPECT_FALSE(compressJpeg(image, 60, block, 16));
    }
    EXPECT_EQ(log->lastText(), "Can't compress a JPEG of 64x48 pixels");
    // The work buffer had been allocated when the growth failed, yet the caller's block must stay
    // empty and not receive a half-written file.
    EXPECT_EQ(block.bytes, nullptr);
}

TEST(JpegCodec, WriterRefusesWhatItCannotWriteAndReportsShortWrites)
{
    ScopedLogger log;
    MemoryStream stream;
    ImageBuffer mask = imageOf(2, 2, 3, patternPixels(2, 2, 3));
    // This call turns the 3-byte picture into a mask of 1 byte per pixel, as the message below
    // confirms.
    ASSERT_TRUE(mask.setAlphaChannel(true, true, 0));
    EXPECT_LT(encodeJpeg(mask, stream, 60), 0);
    EXPECT_EQ(log->lastText(), "Can't write a JPEG of 2x2 pixels of 1 bytes");
    EXPECT_LT(encodeJpeg(ImageBuffer(), stream, 60), 0);
    // Both refusals must happen before the first write, so the stream is still empty.
    EXPECT_EQ(stream.size(), 0);

    const ImageBuffer image = imageOf(JPEG_WIDTH, JPEG_HEIGHT, 3, patternPixels(JPEG_WIDTH, JPEG_HEIGHT, 3));
    // The stream takes only 5 bytes of the first write. The check below compares the start of the
    // message and leaves out the total after "of", which depends on the compressed size.
    test::FailingStream failing(0, 5);
    EXPECT_LT(encodeJpeg(image, failing, 60), 0);
    EXPECT_EQ(log->lastText().rfind("Can't write JPEG image (5 of ", 0), 0u) << log->lastText();
}

TEST(JpegCodec, PackedImagesAreExpandedBeforeCompressing)
{
    // A single flat colour is used because it compresses almost without loss, which allows the
    // tight limit of 1.0 at the end. If the packets were compressed as though they were pixels,
    // the result would be far from it.
    const Bytes colour(JPEG_WIDTH * JPEG_HEIGHT * 3, 0x40);
    const Bytes packets = test::rlePackets(colour, 3);
    ImageBuffer packed;
    // Packed data has no fixed row length, so the packets' total is given both as the stride and
    // as the byte count. The layout has to be set before the copy below, which needs room for all
    // the packets.
    ASSERT_TRUE(packed.setLayout(JPEG_WIDTH, JPEG_HEIGHT, 3, IMAGE_RLE, static_cast<int32_t>(packets.size()),
                                 static_cast<int32_t>(packets.size())));
    std::copy(packets.begin(), packets.end(), packed.pixels());
    MemoryStream stream;
    ASSERT_GT(encodeJpeg(packed, stream, 90), 0);
    const std::string file = test::contentsOf(stream);
    ImageBuffer back;
    ASSERT_TRUE(decompressJpeg(back, dataOf(file), file.size(), false));
    EXPECT_LE(meanDifference(pixelsOf(back), colour), 1.0);
}

TEST(JpegCodec, GreyAndProgressiveFilesDecode)
{
    // A grey file still decodes to 3 bytes per pixel, with the grey value repeated: 90 becomes 90,
    // 90, 90.
    const Bytes grey = patternPixels(JPEG_WIDTH, JPEG_HEIGHT, 1);
    const std::string greyFile = test::jpegFile(JPEG_WIDTH, JPEG_HEIGHT, 1, grey, false);
    ImageBuffer image;
    ASSERT_TRUE(decompressJpeg(image, dataOf(greyFile), greyFile.size(), false));
    Bytes expected;
    for (const uint8_t value : grey)
        expected.insert(expected.end(), {value, value, value});
    EXPECT_LT(meanDifference(pixelsOf(image), expected), 3.0);

    const Bytes rgb = patternPixels(JPEG_WIDTH, JPEG_HEIGHT, 3);
    const std::string progressive = test::jpegFile(JPEG_WIDTH, JPEG_HEIGHT, 3, rgb, true);
    // The image still holds the grey picture here, so this also checks that a decode replaces
    // earlier contents.
    ASSERT_TRUE(decompressJpeg(image, dataOf(progressive), progressive.size(), false));
    Bytes bgr = rgb;
    // The sample file is built from R, G, B while the reader delivers B, G, R, so the first and
    // third byte of each pixel change places: 1, 2, 3 becomes 3, 2, 1.
    for (size_t i = 0; i < bgr.size(); i += 3)
        std::swap(bgr[i], bgr[i + 2]);
    EXPECT_LT(meanDifference(pixelsOf(image), bgr), 3.0);
}

// Big-endian u16 at `offset` set to `value`.
std::string withU16(std::string file, size_t offset, uint16_t value)
{
    // The string is taken by value, so the caller's file stays as it was and calls can be nested
    // to patch two fields. 60000 is 0xEA60 and is stored as EA 60. The offset is not checked: both
    // it and the byte after it must lie inside the file.
    file[offset] = static_cast<char>(value >> 8);
    file[offset + 1] = static_cast<char>(value & 0xFF);
    return file;
}

// One damaged file, with the name under which a failure reports it.
struct JpegMalformedCase {
    const char* what;
    std::string file;
    bool logged; // only a picture too large for the engine is logged
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside the
// struct. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const JpegMalformedCase& c, std::ostream* out)
{
    *out << c.what;
}

std::vector<JpegMalformedCase> jpegMalformedCases()
{
    // All the damaged files but the shortest ones, the GIF text and the CMYK picture are derived
    // from this good one, so each has a single thing wrong.
    const std::string good = engineJpeg();
    const size_t frame = good.find("\xFF\xC0");
    const size_t scan = good.find("\xFF\xDA");
    // Without its tables' bytes the quantisation table is never defined.
    const std::string noTables = withU16(good, good.find("\xFF\xDB") + 2, 2);
    // Bytes 0 and 1 are the start marker, 2 and 3 the next marker, and 4 and 5 its length. Setting
    // these to FF FF claims 65535 bytes, more than the file has.
    std::string hugeMarker = good;
    hugeMarker[4] = hugeMarker[5] = static_cast<char>(0xFF);
    std::string badTables = good;
    // FF C4 opens the Huffman tables. Its two length bytes at +2 are left alone; the 20 bytes from
    // +4 are the table's class and number, its 16 code counts and the first three symbols. Counts
    // of 255 can't form a valid code.
    for (size_t i = good.find("\xFF\xC4") + 4; i < good.find("\xFF\xC4") + 24; ++i)
        badTables[i] = static_cast<char>(0xFF);
    // The cuts end right after the scan marker, halfway through the file, and just short of the
    // two-byte end marker. Only the 60000 x 60000 file is logged, because it breaks the engine's
    // own limit of 16384 a side. The CMYK file is complete and well formed; its four components
    // are the reason it is refused.
    return {
        {"empty", "", false},
        {"one byte", "\xFF", false},
        {"start marker only", "\xFF\xD8", false},
        {"not a JPEG", "GIF89a and more bytes than a header", false},
        {"cut after the header", good.substr(0, scan + 2), false},
        {"cut in the middle", good.substr(0, good.size() / 2), false},
        {"cut before the end marker", good.substr(0, good.size() - 2), false},
        {"quantisation table empty", noTables, false},
        {"marker length past the end", hugeMarker, false},
        {"Huffman tables garbled", badTables, false},
        {"zero height", withU16(good, frame + 5, 0), false},
        {"hostile size", withU16(withU16(good, frame + 5, 60000), frame + 7, 60000), true},
        {"CMYK", test::jpegFile(8, 8, 4, Bytes(8 * 8 * 4, 0x80), false), false},
    };
}

class JpegMalformed : public ::testing::TestWithParam<JpegMalformedCase> {};

TEST_P(JpegMalformed, IsRefusedWithoutReadingPastTheBlock)
{
    const JpegMalformedCase& c = GetParam();
    ScopedLogger log;
    // An exact-size heap copy, so that the sanitizers catch any read past it.
    const Bytes copy(c.file.begin(), c.file.end());
    ImageBuffer image;
    // For the empty file the copy has size 0 and its data pointer may be null, which the reader
    // must accept without touching it.
    EXPECT_FALSE(decompressJpeg(image, copy.data(), copy.size(), false));
    // The comparison works both ways: a missing log entry fails the case, and so does an
    // unexpected one.
    EXPECT_EQ(log->recordCount() > 0, c.logged) << log->lastText();
}

// The list is built before any test body runs, so engineJpeg has to work outside a test as well.
INSTANTIATE_TEST_SUITE_P(Cases, JpegMalformed, ::testing::ValuesIn(jpegMalformedCases()));

} // namespace
} // namespace kv
