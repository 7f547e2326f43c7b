/*
 * Checks a pixel buffer that keeps room for an 18-byte TGA header directly in front of its pixels,
 * so that one block can serve as a whole file. The tests set up small images, run one operation on
 * them and compare layout, flags and bytes. Operations covered are allocation, copying, adding or
 * removing alpha, filling, expanding run-length packets and writing the header. Where an operation
 * can be refused, the tests also require a logged message and an image that is left as it was.
 * Parameterised suites hold the cases that differ just in their numbers.
 */
#include "core/image/ImageBuffer.h"
#include "core/log/Logger.h"
#include "support/AllocationFailure.h"
#include "support/ImageSamples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kv {
namespace {

using test::Bytes;
using test::imageOf;
using test::patternPixels;
using test::pixelsOf;

// A packed 2x2 image of 3-byte pixels holding `packets`.
ImageBuffer packedImage(const Bytes& packets, int32_t width = 2, int32_t height = 2)
{
    ImageBuffer image;
    const auto size = static_cast<int32_t>(packets.size());
    // Packets have no fixed row length, so the packet size is given both as the stride and as the
    // number of pixel bytes.
    EXPECT_TRUE(image.setLayout(width, height, 3, IMAGE_RLE, size, size));
    // The "no packets" case passes an empty vector, whose data() may be null, and memcpy must not
    // be given a null pointer even for zero bytes.
    if (size > 0)
        std::memcpy(image.pixels(), packets.data(), packets.size());
    return image;
}

TEST(ImageBuffer, AllocateSizesTheBufferAsAWholeTgaFile)
{
    ImageBuffer image;
    // Starting from a packed layout lets the flag check below show that allocate() does not carry
    // the old flags over.
    ASSERT_TRUE(image.setLayout(4, 4, 3, IMAGE_RLE, 10, 10));
    // Alpha means 4 bytes per pixel: 5 * 4 = 20 bytes a row, 3 * 20 = 60 for the pixels, and 60 +
    // 18 = 78 with the header.
    ASSERT_TRUE(image.allocate(5, 3, true));
    EXPECT_EQ(image.bytesPerPixel(), 4);
    EXPECT_EQ(image.stride(), 20);
    EXPECT_EQ(image.pixelBytes(), 60);
    EXPECT_EQ(image.fileSize(), 78);
    EXPECT_EQ(image.flags(), IMAGE_ALPHA) << "packing is cleared";
    EXPECT_EQ(image.pixels(), image.fileBytes() + 18);

    ASSERT_TRUE(image.allocate(2, 2, false));
    EXPECT_EQ(image.bytesPerPixel(), 3);
    EXPECT_EQ(image.flags(), 0u);
    EXPECT_EQ(image.fileSize(), 18 + 12);
}

struct SizeCase {
    const char* what;
    int32_t width;
    int32_t height;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.what;
}

class ImageBufferHostileSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageBufferHostileSize, IsRefusedWithAMessageAndTheImageKept)
{
    const SizeCase c = GetParam();
    ScopedLogger log;
    ImageBuffer image = imageOf(2, 2, 3, patternPixels(2, 2, 3));
    // Sizes are tested with alpha, so 4 bytes per pixel apply. 8193 x 8192 needs 268,468,224
    // bytes, which still fits an int32 and has to be caught by the limit. For 65535 x 65535 the
    // pixel count alone is past the int32 range, so a wrapped product could look acceptable.
    EXPECT_FALSE(image.allocate(c.width, c.height, true));
    EXPECT_NE(log->lastText(), "");
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(pixelsOf(image), patternPixels(2, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageBufferHostileSize,
                         ::testing::Values(SizeCase{"negative width", -1, 4}, SizeCase{"negative height", 4, -1},
                                           SizeCase{"past the byte limit", 8193, 8192},
                                           SizeCase{"int32 overflow", 65535, 65535},
                                           SizeCase{"huge width", INT32_MAX, 1}));

TEST(ImageBuffer, FailedAllocationIsLoggedAndKeepsTheImage)
{
    ScopedLogger log;
    ImageBuffer image = imageOf(2, 2, 3, patternPixels(2, 2, 3));
    {
        // The failure object lives just for this block, so the checks after it can allocate memory
        // again.
        test::AllocationFailure failure;
        EXPECT_FALSE(image.allocate(4, 4, false));
    }
    // The request covers header and pixels together: 18 + 4 * 4 * 3 = 66 bytes.
    EXPECT_EQ(log->lastText(), "Can't allocate 66 bytes for an image");
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(pixelsOf(image), patternPixels(2, 2, 3));
}

TEST(ImageBuffer, CopyFromTakesLayoutFlagsAndPixelsAndIgnoresAnEmptySource)
{
    const ImageBuffer source = imageOf(3, 2, 4, patternPixels(3, 2, 4));
    // The target starts with another size and pixel form, so each checked value has to come from
    // the source.
    ImageBuffer target = imageOf(1, 1, 3, {1, 2, 3});
    ASSERT_TRUE(target.copyFrom(source));
    EXPECT_EQ(target.flags(), IMAGE_ALPHA);
    EXPECT_EQ(target.stride(), 12);
    EXPECT_EQ(pixelsOf(target), pixelsOf(source));

    // 0x83 is a run packet: the high bit marks a run and the low seven bits plus one give its
    // length, 3 + 1 = 4 pixels. Four bytes therefore stand for the 12 bytes of a 2x2 image.
    const ImageBuffer packed = packedImage({0x83, 9, 8, 7});
    ASSERT_TRUE(target.copyFrom(packed));
    EXPECT_EQ(target.flags(), IMAGE_RLE);
    EXPECT_EQ(target.pixelBytes(), 4) << "a packed image copies its packets only";
    EXPECT_EQ(pixelsOf(target), (Bytes{0x83, 9, 8, 7}));

    // An empty source counts as success and changes nothing, so the 4 packet bytes from the copy
    // before are still there.
    ASSERT_TRUE(target.copyFrom(ImageBuffer()));
    EXPECT_EQ(target.pixelBytes(), 4);
}

TEST(ImageBuffer, CopyAsRgbDropsAlphaExpandsPacketsAndIgnoresAnEmptySource)
{
    ImageBuffer target;
    // The fourth byte of each pixel is left out, here the values 4 and 8, and the colour bytes
    // close up.
    ASSERT_TRUE(target.copyAsRGB(imageOf(2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8})));
    EXPECT_EQ(target.bytesPerPixel(), 3);
    EXPECT_EQ(target.flags(), 0u);
    EXPECT_EQ(pixelsOf(target), (Bytes{1, 2, 3, 5, 6, 7}));

    ASSERT_TRUE(target.copyAsRGB(packedImage({0x83, 9, 8, 7})));
    EXPECT_EQ(target.flags(), 0u);
    EXPECT_EQ(pixelsOf(target), (Bytes{9, 8, 7, 9, 8, 7, 9, 8, 7, 9, 8, 7}));

    ASSERT_TRUE(target.copyAsRGB(ImageBuffer()));
    EXPECT_EQ(target.width(), 2);
}

// `add` and `mono` go straight to setAlphaChannel(). With both set, the colours are dropped and
// one alpha byte per pixel remains; without `mono`, an alpha byte is put behind the three colour
// bytes.
struct AlphaCase {
    const char* what;
    int32_t startBytes; // 3 or 4 (with IMAGE_ALPHA)
    bool add;
    bool mono;
    Bytes expected; // the two pixels afterwards
    int32_t expectedBytes;
};

void PrintTo(const AlphaCase& c, std::ostream* out)
{
    *out << c.what;
}

class ImageBufferAlpha : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(ImageBufferAlpha, WidensOrNarrowsEveryPixel)
{
    const AlphaCase c = GetParam();
    ImageBuffer image = c.startBytes == 4 ? imageOf(2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8})
                                          : imageOf(2, 1, 3, {1, 2, 3, 5, 6, 7});
    // 0xAA is used just for alpha that is newly added. An image that already has alpha keeps its
    // own values, 4 and 8.
    ASSERT_TRUE(image.setAlphaChannel(c.add, c.mono, 0xAA));
    EXPECT_EQ(image.bytesPerPixel(), c.expectedBytes);
    EXPECT_EQ(image.stride(), 2 * c.expectedBytes);
    // A one-byte mask counts as having alpha too, so the three-byte form is the one case without
    // it.
    EXPECT_EQ(image.hasAlpha(), c.expectedBytes != 3);
    EXPECT_EQ(pixelsOf(image), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBufferAlpha,
    ::testing::Values(AlphaCase{"add to colour", 3, true, false, {1, 2, 3, 0xAA, 5, 6, 7, 0xAA}, 4},
                      AlphaCase{"add as a mono mask", 3, true, true, {0xAA, 0xAA}, 1},
                      AlphaCase{"add when there is alpha already", 4, true, false, {1, 2, 3, 4, 5, 6, 7, 8}, 4},
                      AlphaCase{"remove", 4, false, false, {1, 2, 3, 5, 6, 7}, 3},
                      AlphaCase{"remove when there is none", 3, false, false, {1, 2, 3, 5, 6, 7}, 3}));

TEST(ImageBuffer, FailedConversionKeepsTheImageAndAnEmptyImageJustChangesItsForm)
{
    ScopedLogger log;
    ImageBuffer image = imageOf(2, 1, 3, {1, 2, 3, 5, 6, 7});
    {
        test::AllocationFailure failure;
        EXPECT_FALSE(image.setAlphaChannel(true, false, 0));
    }
    // The converted image gets a buffer of its own, 18 + 2 * 4 = 26 bytes. The old one can stay
    // valid until the new one exists, which is why a failure here loses nothing.
    EXPECT_EQ(log->lastText(), "Can't allocate 26 bytes for an image");
    EXPECT_EQ(image.bytesPerPixel(), 3);
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_EQ(pixelsOf(image), (Bytes{1, 2, 3, 5, 6, 7}));

    // Without pixels there is nothing to convert, but the pixel size and the alpha flag still
    // change.
    ImageBuffer empty;
    ASSERT_TRUE(empty.setAlphaChannel(true, false, 0));
    EXPECT_EQ(empty.bytesPerPixel(), 4);
    EXPECT_TRUE(empty.hasAlpha());
}

TEST(ImageBuffer, RemovingAlphaFromAMaskGivesWhite)
{
    ImageBuffer image = imageOf(2, 1, 3, {1, 2, 3, 5, 6, 7});
    // This step throws the colours away and leaves the mask {9, 9}. The next one has no colours to
    // bring back, so it fills the pixels with 255 whatever the mask held.
    ASSERT_TRUE(image.setAlphaChannel(true, true, 9));
    ASSERT_TRUE(image.setAlphaChannel(false, false, 0));
    EXPECT_EQ(pixelsOf(image), (Bytes{255, 255, 255, 255, 255, 255}));
}

TEST(ImageBuffer, FillSetsTheColourAndKeepsAlphaAndMasks)
{
    ImageBuffer image = imageOf(2, 1, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(image.fill(10, 20, 30));
    EXPECT_EQ(pixelsOf(image), (Bytes{10, 20, 30, 4, 10, 20, 30, 8}));

    ImageBuffer mask = imageOf(2, 1, 3, {1, 2, 3, 5, 6, 7});
    ASSERT_TRUE(mask.setAlphaChannel(true, true, 9));
    ASSERT_TRUE(mask.fill(10, 20, 30));
    EXPECT_EQ(pixelsOf(mask), (Bytes{9, 9})) << "a one-byte mask has no colour bytes to set";
}

TEST(ImageBuffer, DecodeRleExpandsRunAndRawPacketsAndIgnoresTrailingBytes)
{
    // 0x81 repeats the pixel 1, 2, 3 twice. 0x01 has no high bit, so two pixels follow as they
    // are, 4 to 9. That completes the 4 pixels of the image, and the two 0xEE bytes are never read
    // as packets.
    ImageBuffer image = packedImage({0x81, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE});
    ASSERT_TRUE(image.decodeRle());
    EXPECT_FALSE(image.isPacked());
    // The stride was the packet size, 13, while the image was packed; expanding has to set it back
    // to 2 * 3 = 6.
    EXPECT_EQ(image.stride(), 6);
    EXPECT_EQ(image.pixelBytes(), 12);
    EXPECT_EQ(pixelsOf(image), (Bytes{1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(image.decodeRle()) << "an unpacked image is left alone";
}

struct RleCase {
    const char* what;
    Bytes packets;
    const char* message;
};

void PrintTo(const RleCase& c, std::ostream* out)
{
    *out << c.what;
}

class ImageBufferBadRle : public ::testing::TestWithParam<RleCase> {};

TEST_P(ImageBufferBadRle, IsRefusedAndLeavesThePackets)
{
    const RleCase c = GetParam();
    ScopedLogger log;
    ImageBuffer image = packedImage(c.packets);
    EXPECT_FALSE(image.decodeRle());
    EXPECT_EQ(log->lastText(), c.message);
    EXPECT_TRUE(image.isPacked());
    // The packets have to survive a failure part of the way through, so decoding must not write
    // over its own input.
    EXPECT_EQ(pixelsOf(image), c.packets);
}

// A packet's length is its low seven bits plus one, so 0x84 means 5 pixels and 0x7F means 128. The
// length is compared with the pixels left before the bytes are: 0x7F also lacks data, yet the
// overrun is reported. A raw packet needs 3 bytes per pixel (0x03: 4 * 3 = 12), a run packet needs
// 3 in total.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBufferBadRle,
    ::testing::Values(
        RleCase{"no packets", {}, "TGA run-length data ends after 0 of 4 pixels"},
        RleCase{"packets run short", {0x82, 1, 2, 3}, "TGA run-length data ends after 3 of 4 pixels"},
        RleCase{"run past the last pixel", {0x84, 1, 2, 3},
                "TGA run-length packet of 5 pixels runs past the 4 pixels of the image"},
        RleCase{"raw past the last pixel", {0x7F, 1, 2, 3},
                "TGA run-length packet of 128 pixels runs past the 4 pixels of the image"},
        RleCase{"raw packet cut short", {0x03, 1, 2, 3, 4, 5, 6},
                "TGA run-length packet needs 12 bytes but only 6 are left"},
        RleCase{"run packet cut short", {0x83, 1, 2}, "TGA run-length packet needs 3 bytes but only 2 are left"}));

struct HeaderCase {
    const char* what;
    int32_t bytesPerPixel;
    bool alpha;
    bool packed;
    uint8_t type;
    uint8_t bits;
    uint8_t descriptor;
};

void PrintTo(const HeaderCase& c, std::ostream* out)
{
    *out << c.what;
}

class ImageBufferTgaHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ImageBufferTgaHeader, DescribesThePixelBlock)
{
    const HeaderCase c = GetParam();
    ImageBuffer image;
    // The width 0x0102 has two different bytes, so a header with its bytes in the wrong order
    // would fail the comparison.
    const int32_t stride = 0x0102 * c.bytesPerPixel;
    ASSERT_TRUE(image.setLayout(0x0102, 3, c.bytesPerPixel, (c.alpha ? IMAGE_ALPHA : 0) | (c.packed ? IMAGE_RLE : 0),
                                stride, stride * 3));
    // Fills the header space with a non-zero pattern first, so a field that writeTgaHeader() left
    // unset would show up as 0x55 instead of passing as zero.
    std::memset(image.pixels() - 18, 0x55, 18);
    image.writeTgaHeader();
    const uint8_t* const h = image.fileBytes();
    // The type is at offset 2, the width at 12 and the height at 14, both low byte first, then the
    // bits per pixel at 16 and the descriptor at 17.
    const Bytes expected = {0, 0, c.type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x01, 3, 0, c.bits, c.descriptor};
    EXPECT_EQ(Bytes(h, h + 18), expected);
}

// Packing turns type 2 into 10, and type 3 stands for a one-channel image. In the descriptor, 0x20
// puts the first row at the top and the low four bits count the alpha bits, so 8 of them give
// 0x28. The mask keeps 0x20 although its alpha flag is set.
INSTANTIATE_TEST_SUITE_P(Cases, ImageBufferTgaHeader,
                         ::testing::Values(HeaderCase{"colour", 3, false, false, 2, 24, 0x20},
                                           HeaderCase{"colour and alpha", 4, true, false, 2, 32, 0x28},
                                           HeaderCase{"packed", 3, false, true, 10, 24, 0x20},
                                           HeaderCase{"packed with alpha", 4, true, true, 10, 32, 0x28},
                                           HeaderCase{"one-byte mask", 1, true, false, 3, 8, 0x20}));

} // namespace
} // namespace kv
