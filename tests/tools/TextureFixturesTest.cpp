// The texture fixtures of the image writer: pictures that read back through
// the engine's decoder in every format, frame-set names, and damaged copies
// that really are cut or lying.
#include "kvimage/TextureFixtures.h"

#include "core/image/ImageFile.h"
#include "kvimage/DdsWriter.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(TextureFixtures, PicturesDecodeInEveryFormat)
{
    for (int32_t format : {IMAGE_FORMAT_TGA, IMAGE_FORMAT_JPEG, IMAGE_FORMAT_PNG}) {
        ImageBuffer picture = quadrantPicture(16, 8);
        const std::string file = encodedPicture(picture, format);
        ASSERT_FALSE(file.empty()) << format;
        ImageBuffer decoded;
        ASSERT_TRUE(decodeImage(reinterpret_cast<const uint8_t*>(file.data()), file.size(), decoded, true)) << format;
        EXPECT_EQ(decoded.width(), 16);
        EXPECT_EQ(decoded.height(), 8);
        // The top right quadrant is green (blue, green, red bytes).
        const uint8_t* pixel = decoded.row(1) + 13 * decoded.bytesPerPixel();
        EXPECT_LT(pixel[0], 16) << format;
        EXPECT_GT(pixel[1], 240) << format;
        EXPECT_LT(pixel[2], 16) << format;
    }
}

TEST(TextureFixtures, ADdsPictureHoldsEveryLevel)
{
    ImageBuffer picture = quadrantPicture(8, 4);
    const std::string dds = ddsPicture(picture, true);
    // 128 header bytes, then levels of 8x4, 4x2, 2x1 and 1x1 texels.
    ASSERT_EQ(dds.size(), 128u + 4u * (32 + 8 + 2 + 1));
    EXPECT_EQ(static_cast<uint8_t>(dds[28]), 4); // the level count
    // Level 0 keeps the picture's bytes; the last level averages them all.
    EXPECT_EQ(dds.compare(128, 4, reinterpret_cast<const char*>(picture.row(0)), 4), 0);
    EXPECT_TRUE(ddsPicture(picture, false).size() == 128u + 4u * 32);
}

TEST(TextureFixtures, FrameSetsAreNumberedFromZero)
{
    EXPECT_EQ(frameName("flame", 0), "flame0000");
    EXPECT_EQ(frameName("flame", 12), "flame0012");
}

TEST(TextureFixtures, EachFrameOfARunShowsItsOwnBand)
{
    constexpr int32_t COUNT = 4;
    for (int32_t frame = 0; frame < COUNT; ++frame) {
        const ImageBuffer picture = framePicture(16, frame, COUNT);
        for (int32_t band = 0; band < COUNT; ++band) {
            // The band's first column, in a row of the top quadrants (red
            // and green: no white of their own).
            const uint8_t* pixel = picture.row(1) + band * 4 * 4;
            const bool white = pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF && pixel[3] == 0xFF;
            EXPECT_EQ(white, band == frame) << frame << " " << band;
        }
    }
}

TEST(TextureFixtures, DamagedCopiesDifferFromTheFile)
{
    const std::string dds = writeDds({platform::GFX_FORMAT_A8R8G8B8, 4, 4, 1, false}, std::string(64, '\x10'));
    const std::vector<DamagedFile> variants = damagedVariants(dds, TEXTURE_FIXTURE_DDS);
    EXPECT_EQ(variants.size(), 8u);
    for (const DamagedFile& damaged : variants) {
        EXPECT_NE(damaged.bytes, dds) << damaged.what;
        EXPECT_LE(damaged.bytes.size(), dds.size()) << damaged.what;
    }
}

} // namespace
} // namespace kv
