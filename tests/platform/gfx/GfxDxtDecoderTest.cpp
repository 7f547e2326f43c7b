#include "platform/gfx/GfxDxtDecoder.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

TEST(GfxDxtDecoderTest, BlocksDecodeToTheirPaletteColours)
{
    // color0 pure red, color1 pure blue; texel i uses palette entry i % 4.
    const uint8_t fourColors[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    uint32_t out[16];
    gfxDecodeDxtBlock(GFX_FORMAT_DXT1, fourColors, out);
    EXPECT_EQ(out[0], 0xFFFF0000u);
    EXPECT_EQ(out[1], 0xFF0000FFu);
    EXPECT_EQ(out[2], 0xFFAA0055u); // two thirds red, one third blue
    EXPECT_EQ(out[3], 0xFF5500AAu);

    // color0 <= color1: three colours and transparent black.
    const uint8_t threeColors[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    gfxDecodeDxtBlock(GFX_FORMAT_DXT1, threeColors, out);
    EXPECT_EQ(out[2], 0xFF7F007Fu);
    EXPECT_EQ(out[3], 0x00000000u);

    // DXT3: explicit 4-bit alpha, low nibble first.
    uint8_t dxt3[16] = {0x0F, 0x8F, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        dxt3[8 + i] = fourColors[i];
    }
    gfxDecodeDxtBlock(GFX_FORMAT_DXT3, dxt3, out);
    EXPECT_EQ(out[0] >> 24, 0xFFu);
    EXPECT_EQ(out[1] >> 24, 0x00u);
    EXPECT_EQ(out[2] >> 24, 0xFFu);
    EXPECT_EQ(out[3] >> 24, 0x88u);
    EXPECT_EQ(out[2] & 0xFFFFFF, 0xAA0055u); // DXT3 always has four colours

    // DXT5: alpha0 255, alpha1 0, eight-step ramp; texel 0 uses index 0, 1 index 1, 2 index 2.
    uint8_t dxt5[16] = {0xFF, 0x00, 0x88, 0x00, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        dxt5[8 + i] = fourColors[i];
    }
    gfxDecodeDxtBlock(GFX_FORMAT_DXT5, dxt5, out);
    EXPECT_EQ(out[0] >> 24, 255u);
    EXPECT_EQ(out[1] >> 24, 0u);
    EXPECT_EQ(out[2] >> 24, 218u); // (6 x 255) / 7
}

TEST(GfxDxtDecoderTest, PartialBlocksAtTheEdgeAreCut)
{
    const uint8_t solid[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0}; // pure green
    const std::vector<uint32_t> pixels = gfxDecodeDxt(GFX_FORMAT_DXT1, solid, 2, 3);
    ASSERT_EQ(pixels.size(), 6u);
    for (uint32_t pixel : pixels) {
        EXPECT_EQ(pixel, 0xFF00FF00u);
    }
    EXPECT_TRUE(gfxDecodeDxt(GFX_FORMAT_A8R8G8B8, solid, 2, 2).empty());
}

} // namespace
} // namespace kv::platform
