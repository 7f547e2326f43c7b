/*
 * Checks writing images as TGA, JPEG and PNG and reading them back without naming the format,
 * which the decoder recognises from the bytes. Most tests encode a generated pattern into a memory
 * stream, then decode it or compare its bytes; others save to a temporary folder, where the chosen
 * format decides the file extension. Damaged, short and unknown input must fail in a controlled
 * way, with a message in some cases and silently in others. The last test covers the export
 * quality setting, a value that lives outside the test and is therefore reset there.
 */
#include "core/image/ExportSettings.h"
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "support/ImageSamples.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace kv {
namespace {

using test::Bytes;
using test::dataOf;
using test::imageOf;
using test::meanDifference;
using test::patternPixels;
using test::pixelsOf;

constexpr int32_t W = 16;
constexpr int32_t H = 12;

// Helper for tests that need a whole file in memory. It also checks, on each use, that the
// returned length equals what arrived in the stream.
std::string encoded(int32_t format, int32_t bytesPerPixel = 3)
{
    ImageBuffer image = imageOf(W, H, bytesPerPixel, patternPixels(W, H, bytesPerPixel));
    MemoryStream stream;
    const int32_t written = encodeImage(image, stream, format, 90);
    EXPECT_EQ(written, stream.size());
    return test::contentsOf(stream);
}

struct FormatCase {
    const char* what;
    int32_t format;
    int32_t bytesPerPixel;
    std::string start; // the file's first bytes
    double tolerance;  // mean difference of the decoded pixels
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.what;
}

class ImageFileFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ImageFileFormats, WrittenFilesAreRecognisedAndDecodeBack)
{
    const FormatCase c = GetParam();
    const std::string file = encoded(c.format, c.bytesPerPixel);
    // An empty `start` matches any file, so the row for TGA with alpha leaves the first bytes
    // unchecked.
    EXPECT_EQ(file.substr(0, c.start.size()), c.start);
    ImageBuffer image;
    ASSERT_TRUE(decodeImage(dataOf(file), file.size(), image, false));
    EXPECT_EQ(image.width(), W);
    EXPECT_EQ(image.height(), H);
    // JPEG stores no alpha, so its images come back with 3 bytes per pixel whatever was written.
    const int32_t decodedBytes = c.format == IMAGE_FORMAT_JPEG ? 3 : c.bytesPerPixel;
    ASSERT_EQ(image.bytesPerPixel(), decodedBytes);
    EXPECT_LE(meanDifference(pixelsOf(image), patternPixels(W, H, decodedBytes)), c.tolerance);
}

// The TGA start needs the explicit length 3, because a plain literal would end at its first zero
// byte. TGA and PNG are lossless and must match exactly; JPEG may differ by 4 on average.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFileFormats,
    ::testing::Values(FormatCase{"TGA", IMAGE_FORMAT_TGA, 3, std::string("\0\0\x02", 3), 0.0},
                      FormatCase{"TGA with alpha", IMAGE_FORMAT_TGA, 4, "", 0.0},
                      FormatCase{"JPEG", IMAGE_FORMAT_JPEG, 3, "\xFF\xD8", 4.0},
                      FormatCase{"PNG", IMAGE_FORMAT_PNG, 3, "\x89PNG", 0.0},
                      FormatCase{"PNG with alpha", IMAGE_FORMAT_PNG, 4, "\x89PNG", 0.0}));

TEST(ImageFile, TgaIsTheHeaderAndTheWholeBufferAndUnknownFormatsWriteNothing)
{
    ImageBuffer image = imageOf(W, H, 3, patternPixels(W, H, 3));
    MemoryStream stream;
    // 18 header bytes plus 16 * 12 * 3 = 576 pixel bytes make 594.
    EXPECT_EQ(encodeImage(image, stream, IMAGE_FORMAT_TGA, 100), 18 + W * H * 3);
    const std::string file = test::contentsOf(stream);
    const Bytes pixels = patternPixels(W, H, 3);
    EXPECT_EQ(file.substr(18), std::string(pixels.begin(), pixels.end()));
    // The image is compared after encoding: the header was written into the space in front of its
    // own pixels, so the file is a plain copy of the buffer.
    EXPECT_EQ(file.substr(0, 18), std::string(reinterpret_cast<const char*>(image.fileBytes()), 18));

    MemoryStream nothing;
    // An unknown format gives 0 and no message is checked here, while the missing buffer in the
    // next test gives a negative result.
    EXPECT_EQ(encodeImage(image, nothing, 3, 100), 0);
    EXPECT_EQ(nothing.size(), 0);
}

TEST(ImageFile, WritingATgaWithoutABufferIsRefused)
{
    ScopedLogger log;
    ImageBuffer image;
    MemoryStream stream;
    EXPECT_LT(encodeImage(image, stream, IMAGE_FORMAT_TGA, 100), 0);
    EXPECT_EQ(log->lastText(), "Can't write a TGA image without pixels");
    EXPECT_EQ(stream.size(), 0);
}

TEST(ImageFile, ShortBlockFailsThePngSignatureTestWithAMessage)
{
    ScopedLogger log;
    ImageBuffer image;
    // These bytes begin like a JPEG, but three of them are fewer than the 8 of a PNG signature,
    // and that test already ends the attempt with an error.
    EXPECT_FALSE(decodeImage(dataOf("\xFF\xD8\xFF"), 3, image, false));
    EXPECT_EQ(log->lastText(), "PNG READER: File could not be read");
    EXPECT_FALSE(decodeImage(nullptr, 0, image, false));
}

TEST(ImageFile, UnrecognisedBytesFailSilently)
{
    ScopedLogger log;
    ImageBuffer image;
    // Long enough for the signature test to read its bytes, so this text is turned down without
    // the message that a short block causes.
    const std::string text = "plain text that is no picture at all";
    EXPECT_FALSE(decodeImage(dataOf(text), text.size(), image, false));
    EXPECT_EQ(log->recordCount(), 0);
}

TEST(ImageFile, SaveReplacesTheExtensionByTheFormatsAndCreatesFolders)
{
    test::TempDir dir;
    ImageBuffer image = imageOf(W, H, 3, patternPixels(W, H, 3));
    // The name asks for .png but the format is TGA, so the file becomes "map.tga", and the missing
    // folder "rain" is created on the way.
    ASSERT_TRUE(saveImageFile(image, dir.file("rain/map.png"), IMAGE_FORMAT_TGA, 100));
    EXPECT_FALSE(std::filesystem::exists(dir.file("rain/map.png")));
    const std::string tga = dir.read("rain/map.tga");
    EXPECT_EQ(tga.size(), static_cast<size_t>(18 + W * H * 3));

    ASSERT_TRUE(saveImageFile(image, dir.file("shot"), IMAGE_FORMAT_JPEG, 60));
    EXPECT_EQ(dir.read("shot.jpg").substr(0, 2), "\xFF\xD8");
    ASSERT_TRUE(saveImageFile(image, dir.file("shot.tga"), IMAGE_FORMAT_PNG, 0));
    EXPECT_EQ(dir.read("shot.png").substr(0, 4), "\x89PNG");
}

TEST(ImageFile, SaveRefusesUnknownFormatsAndUnwritablePaths)
{
    test::TempDir dir;
    ScopedLogger log;
    ImageBuffer image = imageOf(W, H, 3, patternPixels(W, H, 3));
    EXPECT_FALSE(saveImageFile(image, dir.file("x.png"), 3, 100));
    // This message shows the path as it was passed in, since the format is refused before an
    // extension is chosen. The failed write below reports the path with its new extension,
    // "x.tga".
    EXPECT_EQ(log->lastText(), "Can't save image [" + dir.file("x.png") + "] in unknown format 3");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    dir.write("blocker", "a file where a folder should be");
    EXPECT_FALSE(saveImageFile(image, dir.file("blocker/x.png"), IMAGE_FORMAT_TGA, 100));
    EXPECT_EQ(log->lastText(), "Can't write image file [" + dir.file("blocker/x.tga") + "]");
}

TEST(ImageFile, SaveScreenshotRoundTripsThroughMemory)
{
    ImageBuffer shot = imageOf(320, 240, 4, patternPixels(320, 240, 4));
    MemoryStream stream;
    const int32_t length = encodeImage(shot, stream, IMAGE_FORMAT_JPEG, SAVE_SCREENSHOT_QUALITY);
    ASSERT_GT(length, 0);
    EXPECT_EQ(stream.size(), length);
    ImageBuffer preview;
    // The returned length is passed on as the size of the block, so it has to match the encoded
    // data exactly for the preview to decode.
    ASSERT_TRUE(decodeImage(stream.data(), static_cast<size_t>(length), preview, false));
    EXPECT_EQ(preview.width(), 320);
    EXPECT_EQ(preview.height(), 240);
}

TEST(ImageFile, BitFlippedFilesDecodeOrFailButStayInBounds)
{
    ScopedLogger log;
    for (const int32_t format : {IMAGE_FORMAT_TGA, IMAGE_FORMAT_JPEG, IMAGE_FORMAT_PNG}) {
        const std::string file = encoded(format, 4);
        // Spreads about 48 damaged positions over the file, whatever its size. The lower bound of
        // 1 keeps the loop moving if a file has fewer than 48 bytes.
        const size_t step = std::max<size_t>(file.size() / 48, 1);
        for (size_t at = 0; at < file.size(); at += step) {
            // An exact-size copy, so that the sanitizers catch any read past it.
            Bytes damaged(file.begin(), file.end());
            damaged[at] ^= static_cast<uint8_t>(1u << (at % 8));
            ImageBuffer image;
            // Either outcome is accepted for a damaged file. An image that does decode is expanded
            // as well, and decodeRle() returns true at once if it is not packed.
            if (decodeImage(damaged.data(), damaged.size(), image, true) && image.decodeRle()) {
                // A flipped bit may change the size, so the buffer is measured against the
                // dimensions the image now claims: header plus width * height * bytes per pixel.
                EXPECT_GE(image.fileSize(), 18 + image.width() * image.height() * image.bytesPerPixel())
                    << "format " << format << ", byte " << at;
            }
        }
    }
}

TEST(ExportSettings, QualityTakesTolerantNumbersAndKeepsItsValueOnGarbage)
{
    ScopedLogger log;
    // The quality is shared by the whole process, so the test starts from a known value and sets
    // it to 0 again at the end.
    setExportQuality(0.0f);
    EXPECT_TRUE(applyExportQualitySetting("75"));
    EXPECT_EQ(exportQuality(), 75.0f);
    // A comma is accepted as the decimal sign, so "82,5" is read as 82.5. Both test values can be
    // held exactly in a float, which allows the comparison without a tolerance.
    EXPECT_TRUE(applyExportQualitySetting("82,5"));
    EXPECT_EQ(exportQuality(), 82.5f);
    EXPECT_FALSE(applyExportQualitySetting("high"));
    EXPECT_EQ(log->lastText(), "Setting [export/jpg_quality] is not a number: [high]");
    EXPECT_EQ(exportQuality(), 82.5f);
    setExportQuality(0.0f);
}

} // namespace
} // namespace kv
