/*
 * Checks the size arithmetic that textures and display modes rest on: row pitches, surface bytes,
 * mip chains, bit counts per format and the filtering of mode lists. The functions are called
 * directly with fixed values, so no device is needed.
 */
#include "platform/gfx/GfxFormat.h"
#include "platform/gfx/GfxDisplayModes.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

TEST(GfxFormatTest, PitchesAndSizesOfEveryTextureFormat)
{
    struct Case {
        GfxFormat format;
        int32_t width;
        int32_t height;
        int32_t pitch;
        int64_t bytes;
    };
    // DXT5 at 5x5 takes two 16-byte blocks across and two rows of them, so 32 and 64. An unknown
    // format or a zero width gives pitch 0 and size -1. In the last row the pitch still fits and
    // only the total is refused.
    const Case cases[] = {
        {GFX_FORMAT_A8R8G8B8, 5, 3, 20, 60},
        {GFX_FORMAT_X8R8G8B8, 1, 1, 4, 4},
        {GFX_FORMAT_R8G8B8, 5, 2, 15, 30}, // no row padding
        {GFX_FORMAT_R5G6B5, 3, 3, 6, 18},
        {GFX_FORMAT_A8, 7, 2, 7, 14},
        {GFX_FORMAT_L8, 256, 1, 256, 256},
        {GFX_FORMAT_DXT1, 8, 8, 16, 32},  // 2x2 blocks of 8 bytes
        {GFX_FORMAT_DXT1, 2, 2, 8, 8},    // a partial block still takes a whole one
        {GFX_FORMAT_DXT3, 8, 4, 32, 32},
        {GFX_FORMAT_DXT5, 5, 5, 32, 64},
        {GFX_FORMAT_UNKNOWN, 4, 4, 0, -1},
        {GFX_FORMAT_A8R8G8B8, 0, 4, 0, -1},
        {GFX_FORMAT_A8R8G8B8, 65536, 65536, 262144, -1}, // 16 GB does not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << gfxFormatInfo(c.format).name << " " << c.width << "x" << c.height);
        EXPECT_EQ(gfxRowPitch(c.format, c.width), c.pitch);
        EXPECT_EQ(gfxSurfaceBytes(c.format, c.width, c.height), c.bytes);
    }
}

TEST(GfxFormatTest, MipChainsEndAtOnePixel)
{
    // The longer side decides: 256 halves eight times to reach 1, which makes nine levels, also
    // for 256x1.
    EXPECT_EQ(gfxFullMipCount(256, 256), 9);
    EXPECT_EQ(gfxFullMipCount(256, 1), 9);
    EXPECT_EQ(gfxFullMipCount(1, 1), 1);
    // 640, 320, 160, 80, 40, 20, 10, 5, 2, 1: odd sizes round down, so level 9 is 1 and level 3 is
    // 80.
    EXPECT_EQ(gfxFullMipCount(640, 480), 10);
    EXPECT_EQ(gfxMipSize(640, 9), 1);
    EXPECT_EQ(gfxMipSize(640, 3), 80);
}

TEST(GfxFormatTest, BitCountsTheAdapterSearchWeighs)
{
    // Colour bits are counted per channel, so a 32-bit format gives 8.
    EXPECT_EQ(gfxFormatInfo(GFX_FORMAT_X8R8G8B8).colorBits, 8);
    EXPECT_EQ(gfxFormatInfo(GFX_FORMAT_X8R8G8B8).alphaBits, 0);
    EXPECT_EQ(gfxFormatInfo(GFX_FORMAT_A8R8G8B8).alphaBits, 8);
    EXPECT_EQ(gfxFormatInfo(GFX_FORMAT_D24S8).depthBits, 24);
    EXPECT_EQ(gfxFormatInfo(GFX_FORMAT_D24S8).stencilBits, 8);
    EXPECT_EQ(gfxFormatInfo(GFX_FORMAT_D15S1).stencilBits, 1);
    EXPECT_EQ(gfxFormatInfo(GFX_FORMAT_D16).depthBits, 16);
    // The value is the characters D, X, T, 1 with the first in the lowest byte, as DDS files store
    // it.
    EXPECT_EQ(GFX_FORMAT_DXT1, 0x31545844u);
}

TEST(GfxDisplayModesTest, SmallModesAndRepeatsAreDroppedAndTheRestSorted)
{
    // 640x400 goes although it is wide enough, so height counts as well. Equal sizes are ordered
    // by refresh rate, 60 before 75.
    const std::vector<GfxDisplayMode> modes = gfxFilterModes({
        {1024, 768, 60, GFX_FORMAT_X8R8G8B8},
        {320, 240, 60, GFX_FORMAT_X8R8G8B8},
        {640, 480, 75, GFX_FORMAT_X8R8G8B8},
        {1024, 768, 60, GFX_FORMAT_X8R8G8B8},
        {640, 400, 60, GFX_FORMAT_X8R8G8B8},
        {640, 480, 60, GFX_FORMAT_X8R8G8B8},
    });
    const std::vector<GfxDisplayMode> expected {
        {640, 480, 60, GFX_FORMAT_X8R8G8B8},
        {640, 480, 75, GFX_FORMAT_X8R8G8B8},
        {1024, 768, 60, GFX_FORMAT_X8R8G8B8},
    };
    EXPECT_EQ(modes, expected);
}

} // namespace
} // namespace kv::platform
