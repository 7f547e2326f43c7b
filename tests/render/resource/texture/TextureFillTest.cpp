// Filling textures texel by texel from a function, on the null device.
#include "render/resource/texture/TextureFill.h"

#include "support/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kv {
namespace {

using namespace platform;

// Fills textures with functions that store their own arguments as the colour, then locks single
// texels and compares the bytes with values worked out by hand. The same reader serves 2D and cube
// textures, and expected floats are turned into bytes by one rounding helper.
class TextureFillTest : public testing::Test {
protected:
    // The trailing arguments are what lockRect takes before the rectangle: the level for a 2D
    // texture, the face and the level for a cube.
    template <typename Texture, typename... Where>
    static std::vector<uint8_t> texelBytes(Texture& texture, int32_t bytes, int32_t x, int32_t y, Where... where)
    {
        GfxLockedRect locked;
        EXPECT_EQ(texture.lockRect(where..., &locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
        const uint8_t* at = locked.bits + y * locked.pitch + x * bytes;
        // Copied out while the lock is held, since the pointer may not be used after unlocking.
        std::vector<uint8_t> value(at, at + bytes);
        EXPECT_EQ(texture.unlockRect(where...), GFX_OK);
        return value;
    }

    // Rounds to the nearest step: 0.125 * 255 = 31.875 gives 32, where truncation would give 31.
    static uint8_t byte(float value) { return static_cast<uint8_t>(std::lround(value * 255.0f)); }

    test::NullGfxDevice gfx;
    NullDevice* device = gfx.device;
};

TEST_F(TextureFillTest, EveryLevelGetsItsTexelCentresAndSizes)
{
    std::unique_ptr<GfxTexture> texture;
    ASSERT_EQ(device->createTexture(4, 2, 2, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    ASSERT_EQ(TextureFill::fill(*texture,
                  [](std::array<float, 4>& out, const std::array<float, 2>& uv, const std::array<float, 2>& size) {
                      out = {uv[0], uv[1], size[0], size[1]};
                  }),
        GFX_OK);
    struct Probe {
        int32_t level;
        int32_t x;
        int32_t y;
        float u;
        float v;
        float width;
        float height;
    };
    // Coordinates are texel centres and sizes are one texel's share of the level. In the 4 x 2
    // level, texel (3, 1) has u = 3.5 / 4 = 0.875, v = 1.5 / 2 = 0.75 and size 0.25 by 0.5.
    const Probe probes[] = {
        {0, 0, 0, 0.125f, 0.25f, 0.25f, 0.5f},
        {0, 3, 1, 0.875f, 0.75f, 0.25f, 0.5f},
        {1, 1, 0, 0.75f, 0.5f, 0.5f, 1.0f}, // level 1 is 2 x 1
    };
    for (const Probe& probe : probes) {
        // Bytes in memory: blue, green, red, alpha.
        const std::vector<uint8_t> bytes = texelBytes(*texture, 4, probe.x, probe.y, probe.level);
        EXPECT_EQ(bytes, (std::vector<uint8_t> {byte(probe.width), byte(probe.v), byte(probe.u), byte(probe.height)}))
            << probe.level << ": " << probe.x << "," << probe.y;
    }
}

TEST_F(TextureFillTest, LuminanceTexturesTakeTheColourAndCompressedOnesAreRefused)
{
    std::unique_ptr<GfxTexture> luminance;
    ASSERT_EQ(device->createTexture(2, 2, 1, 0, GFX_FORMAT_L8, GFX_POOL_MANAGED, &luminance), GFX_OK);
    const auto grey = [](std::array<float, 4>& out, const std::array<float, 2>& uv, const std::array<float, 2>&) {
        out = {uv[0], uv[0], uv[0], 1.0f};
    };
    ASSERT_EQ(TextureFill::fill(*luminance, grey), GFX_OK);
    // Texel 1 of 2 has its centre at 0.75, stored as 191. Red, green and blue are equal, so the
    // check does not depend on which of them the single channel comes from.
    EXPECT_EQ(texelBytes(*luminance, 1, 1, 0, 0), (std::vector<uint8_t> {byte(0.75f)}));

    std::unique_ptr<GfxTexture> compressed;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, GFX_FORMAT_DXT1, GFX_POOL_MANAGED, &compressed), GFX_OK);
    EXPECT_EQ(TextureFill::fill(*compressed, grey), GFX_ERR_INVALID_CALL);
}

TEST_F(TextureFillTest, CubeFacesGetTheDirectionThroughEachTexel)
{
    std::unique_ptr<GfxCubeTexture> cube;
    ASSERT_EQ(device->createCubeTexture(2, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &cube), GFX_OK);
    std::array<float, 3> lastSize {};
    // The normalizer map: the unit direction, scaled into 0..1.
    ASSERT_EQ(TextureFill::fillCube(*cube,
                  [&](std::array<float, 4>& out, const std::array<float, 3>& d, const std::array<float, 3>& size) {
                      // The direction arrives unnormalized: on a face two texels wide the centres
                      // lie at -0.5 and 0.5 while the main axis is 1, so the length here is the
                      // square root of 1.5.
                      const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                      out = {d[0] / length * 0.5f + 0.5f, d[1] / length * 0.5f + 0.5f, d[2] / length * 0.5f + 0.5f,
                          1.0f};
                      // Overwritten at every texel, so what remains belongs to the last face
                      // filled, negative Z.
                      lastSize = size;
                  }),
        GFX_OK);
    // Texel (0, 0) of +X points along (1, 0.5, 0.5); of -Z along (0.5, 0.5, -1).
    const float k = 1.0f / std::sqrt(1.5f);
    // In memory order blue is z, green is y and red is x. With k about 0.816 the bytes are 180,
    // 180, 232 and 255.
    EXPECT_EQ(texelBytes(*cube, 4, 0, 0, GFX_CUBE_FACE_POSITIVE_X, 0),
        (std::vector<uint8_t> {byte(0.5f * k * 0.5f + 0.5f), byte(0.5f * k * 0.5f + 0.5f), byte(k * 0.5f + 0.5f),
            255}));
    EXPECT_EQ(texelBytes(*cube, 4, 0, 0, GFX_CUBE_FACE_NEGATIVE_Z, 0),
        (std::vector<uint8_t> {byte(-k * 0.5f + 0.5f), byte(0.5f * k * 0.5f + 0.5f), byte(0.5f * k * 0.5f + 0.5f),
            255}));
    EXPECT_EQ(lastSize, (std::array<float, 3> {1.0f, 1.0f, 0.0f})); // -Z: no step along z
}

} // namespace
} // namespace kv
