// The sky's pictures: the gradient's rows, with and without tiling, and the
// star field, which a seed makes the same every time and which only ever
// brightens the alpha channel.
#include "core/image/ImageBuffer.h"
#include "core/log/Logger.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/SkyPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kv {
namespace {

// Assumes four bytes per pixel, stored blue, green, red, alpha. Joining them from the last byte
// down gives alpha in the top bits: the bytes 80 60 40 20 become 0x20406080.
uint32_t skyPixelAt(const ImageBuffer& image, int32_t x, int32_t y)
{
    const uint8_t* at = image.row(y) + static_cast<size_t>(x) * 4;
    return static_cast<uint32_t>(at[3]) << 24 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[1]) << 8 | at[0];
}

// The pixels of a picture as bytes, to compare two pictures whole.
std::vector<uint8_t> pixelBytes(const ImageBuffer& image)
{
    std::vector<uint8_t> bytes;
    // Copies width * 4 bytes of each row through row(), so the comparison does not depend on how
    // rows are spaced in memory.
    for (int32_t y = 0; y < image.height(); ++y)
        bytes.insert(bytes.end(), image.row(y), image.row(y) + static_cast<size_t>(image.width()) * 4);
    return bytes;
}

TEST(SkyPictures, TheGradientRunsDownTheRowsAndTilingComesBack)
{
    struct Case {
        const char* what;
        int32_t height;
        bool tiling;
        std::vector<std::pair<int32_t, uint32_t>> rows;
    };
    const uint32_t top = 0x00FF8000;
    const uint32_t bottom = 0xFF0080FF;
    // Each channel is blended and rounded by itself. Row 2 of 5 is halfway, so 0x00 to 0xFF gives
    // 127.5, rounded to 0x80. With tiling over 8 rows, row 4 holds the bottom colour and row 7 is
    // three quarters of the way back: alpha is 255 / 4, or 0x40, and red 191, or 0xBF. Row 8 would
    // be the top again, which is row 0 of the next tile.
    const Case cases[] = {
        {"top to bottom", 5, false, {{0, top}, {2, 0x80808080}, {4, bottom}}},
        {"one row is the top", 1, false, {{0, top}}},
        {"tiling: the bottom colour at the middle row", 8, true,
            {{0, top}, {2, 0x80808080}, {4, bottom}, {6, 0x80808080}, {7, 0x40BF8040}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageBuffer picture = gradientPicture(3, c.height, top, bottom, c.tiling);
        ASSERT_EQ(picture.height(), c.height);
        for (const auto& [row, colour] : c.rows) {
            EXPECT_EQ(skyPixelAt(picture, 0, row), colour) << row;
            EXPECT_EQ(skyPixelAt(picture, 2, row), colour) << "every column alike, row " << row;
        }
    }
    ScopedLogger log;
    // A width of zero gives an empty picture, not a crash or a picture of some least size.
    EXPECT_TRUE(gradientPicture(0, 4, top, bottom, false).empty());
}

TEST(SkyPictures, AStarFieldIsTheSameForItsSeedAndOnlyBrightensTheAlpha)
{
    // The base alpha is 0x20, or 32, well below the 128 that a star has at least, so every pixel a
    // star touches can be told from the background.
    const uint32_t base = 0x20406080;
    const auto field = [&](int32_t count, uint32_t seed) {
        ImageBuffer picture = solidPicture(32, 16, base);
        addStarField(picture, count, seed);
        return picture;
    };
    const ImageBuffer stars = field(40, 7);
    EXPECT_EQ(pixelBytes(stars), pixelBytes(field(40, 7))) << "the same seed, the same field";
    EXPECT_NE(pixelBytes(stars), pixelBytes(field(40, 8))) << "another seed, another field";
    EXPECT_EQ(pixelBytes(field(0, 7)), pixelBytes(solidPicture(32, 16, base))) << "no stars";
    int32_t lit = 0;
    for (int32_t y = 0; y < stars.height(); ++y) {
        for (int32_t x = 0; x < stars.width(); ++x) {
            const uint32_t pixel = skyPixelAt(stars, x, y);
            EXPECT_EQ(pixel & 0x00FFFFFFu, base & 0x00FFFFFFu) << "colours untouched";
            const uint32_t alpha = pixel >> 24;
            if (alpha != (base >> 24)) {
                EXPECT_GE(alpha, 128u);
                ++lit;
            }
        }
    }
    // Forty stars fall on 32 x 16 = 512 pixels. Some may land on the same pixel, so the count can
    // be under 40, but it can't be over 40 if a star lights one pixel.
    EXPECT_GT(lit, 30) << "few stars share a pixel";
    EXPECT_LE(lit, 40);
    // Stars never dim: a bright picture stays bright.
    ImageBuffer bright = solidPicture(8, 8, 0xFFFFFFFF);
    // An alpha of 255 can't rise, so a star that simply stored its own value would show up here as
    // a darker pixel.
    addStarField(bright, 20, 3);
    EXPECT_EQ(pixelBytes(bright), pixelBytes(solidPicture(8, 8, 0xFFFFFFFF)));
}

} // namespace
} // namespace kv
