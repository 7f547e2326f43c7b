// The procedural maps on the null device: their sizes on each details
// setting and the values the lookup tables hold where they matter.
#include "render/resource/texture/ProcTexMap.h"

#include "render/resource/texture/TextureHandlerFixture.h"

#include <cstring>

namespace kv {
namespace {

using namespace platform;

class ProcTexMapTest : public test::TextureHandlerFixture {
protected:
    // A texel of an L8 map, 0..1.
    static float luminance(const DXTextureHandler& map, int32_t x, int32_t y)
    {
        // Rows are found through the pitch, which may be larger than the width, and one byte is
        // one texel in L8. The value is copied before the unlock, since the pointer is valid only
        // while the texture is locked.
        GfxLockedRect locked;
        EXPECT_EQ(map.texture2D()->lockRect(0, &locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
        const uint8_t value = locked.bits[y * locked.pitch + x];
        EXPECT_EQ(map.texture2D()->unlockRect(0), GFX_OK);
        return static_cast<float>(value) / 255.0f;
    }
};

TEST_F(ProcTexMapTest, SizesFollowTheDetailsSetting)
{
    for (int32_t details : {0, 1, 2}) {
        environment.details = details;
        // This is a divisor, not a size: details 0 halves the maps, while 1 and 2 leave them
        // whole. A 256-texel map becomes 128, but the white map and the heights of 1 are expected
        // to stay 1.
        const int32_t full = details == 0 ? 2 : 1;
        const struct {
            std::unique_ptr<ProcTexMap> map;
            int32_t width;
            int32_t height;
        } cases[] = {
            {std::make_unique<ProcWhiteMap>(environment), 1, 1},
            {std::make_unique<ProcGhostMap>(environment), 256 / full, 1},
            {std::make_unique<ProcSpecularNHxKMap>(environment), 256 / full, 256 / full},
            {std::make_unique<ProcSpotIntensityMap>(environment), 256 / full, 256 / full},
            {std::make_unique<ProcFalloffMap>(environment), 512 / full, 1},
            {std::make_unique<ProcNormalizerTexMap>(environment), 256 / full, 256 / full},
        };
        for (const auto& c : cases) {
            ASSERT_TRUE(c.map->load()) << c.map->name() << ": " << log->lastText();
            EXPECT_EQ(c.map->width(), c.width) << c.map->name() << " at details " << details;
            EXPECT_EQ(c.map->height(), c.height) << c.map->name() << " at details " << details;
            EXPECT_TRUE(c.map->isProcedural());
            EXPECT_EQ(c.map->kind(), TEXTURE_KIND_PROC);
        }
    }
}

TEST_F(ProcTexMapTest, LookupTablesHoldTheirCurves)
{
    ProcSpecularNHxKMap specular(environment);
    ASSERT_TRUE(specular.load());
    ASSERT_EQ(specular.format(), GFX_FORMAT_L8);
    for (int32_t y : {0, 100, 255}) {
        // The tables are sampled at texel centres, hence the added half. For y = 100, v is 100.5 /
        // 256, about 0.393, and the last column should hold 0.9 * v * v + 0.1, about 0.239. The
        // tolerance is one step of an 8-bit value.
        const float v = (static_cast<float>(y) + 0.5f) / 256.0f;
        EXPECT_EQ(luminance(specular, 0, y), 0.0f) << y;
        EXPECT_NEAR(luminance(specular, 255, y), 0.9f * v * v + 0.1f, 1.0f / 255.0f) << y;
    }

    ProcSpotIntensityMap spot(environment);
    ASSERT_TRUE(spot.load());
    // An even width has no middle texel, so the four around the centre are checked. They sit half
    // a texel off the peak, which the tolerance of two steps allows for, while the corners must be
    // exactly dark.
    for (int32_t x : {127, 128})
        for (int32_t y : {127, 128})
            EXPECT_NEAR(luminance(spot, x, y), 1.0f, 2.0f / 255.0f) << x << "," << y;
    for (int32_t x : {0, 255})
        for (int32_t y : {0, 255})
            EXPECT_EQ(luminance(spot, x, y), 0.0f) << x << "," << y;

    ProcGhostMap ghost(environment);
    ASSERT_TRUE(ghost.load());
    EXPECT_NEAR(luminance(ghost, 0, 0), 0.0f, 0.02f);
    // The fade ends near 0.1 and not at full brightness. Column 255 is the last one only at full
    // size, so this test needs a details setting that doesn't halve the maps; the same goes for
    // column 511 of the falloff map.
    EXPECT_NEAR(luminance(ghost, 255, 0), 0.1f, 0.01f);

    ProcFalloffMap falloff(environment);
    ASSERT_TRUE(falloff.load());
    EXPECT_NEAR(luminance(falloff, 0, 0), 1.0f, 1.0f / 255.0f);
    EXPECT_NEAR(luminance(falloff, 511, 0), 0.0f, 2.0f / 255.0f);
}

TEST_F(ProcTexMapTest, TheGhostFadeStaysInRange)
{
    ProcGhostMap ghost(environment);
    std::array<float, 4> out{};
    for (int32_t i = 0; i <= 1000; ++i) {
        const float u = static_cast<float>(i) / 1000.0f;
        // The fill function is called directly, without loading a texture. This reaches u = 0 and
        // u = 1 exactly, which texel centres never do, and sees the raw floats before a conversion
        // to bytes could hide a value outside the range.
        ghost.fill(out, {u, 0.5f}, {1.0f / 256.0f, 1.0f});
        EXPECT_GE(out[0], 0.0f) << u;
        EXPECT_LE(out[0], 1.0f) << u;
    }
}

TEST_F(ProcTexMapTest, TheNormalizerHoldsUnitDirections)
{
    ProcNormalizerTexMap normalizer(environment);
    ASSERT_TRUE(normalizer.load());
    GfxLockedRect locked;
    // The centre of the +X face points along +X: (1, 0, 0) as a colour.
    ASSERT_EQ(normalizer.cubeTexture()->lockRect(GFX_CUBE_FACE_POSITIVE_X, 0, &locked, nullptr, GFX_LOCK_READONLY),
        GFX_OK);
    uint32_t texel = 0;
    // A texel takes four bytes, so column 128 starts at byte 512 of its row. Copying the bytes
    // avoids reading through a pointer that may not be aligned for a 32-bit value.
    std::memcpy(&texel, locked.bits + 128 * locked.pitch + 128 * 4, 4);
    EXPECT_EQ(normalizer.cubeTexture()->unlockRect(GFX_CUBE_FACE_POSITIVE_X, 0), GFX_OK);
    // Directions are stored as colours, with -1..1 mapped to 0..255: the 1 in x gives 255 in red,
    // and the zeros in y and z give about 128 in green and blue. Texel 128 lies half a texel off
    // the centre, so small deviations are allowed.
    EXPECT_NEAR(static_cast<int32_t>((texel >> 16) & 0xFF), 255, 1);
    EXPECT_NEAR(static_cast<int32_t>((texel >> 8) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int32_t>(texel & 0xFF), 128, 2);
    EXPECT_EQ(texel >> 24, 0xFFu);
}

TEST_F(ProcTexMapTest, ARefusedRenderTargetKeepsItsPoolAndStopsBelowEightTexels)
{
    // Each creation is made to fail, so the retries run through to the point where they give up.
    system.script().failAlways("createTexture", GFX_ERR_OUT_OF_VIDEO_MEMORY);
    int32_t width = 32;
    int32_t height = 32;
    int32_t levels = 1;
    GfxFormat format = GFX_FORMAT_A8R8G8B8;
    GfxPool pool = GFX_POOL_DEFAULT;
    // The sizes, format and pool are passed by pointer because the function may change them while
    // it retries. The pool is checked afterwards, as a render target must stay in the default pool
    // even when nothing could be created.
    EXPECT_EQ(ProcTexMap::createTexture(environment, "target", &width, &height, &levels, GFX_USAGE_RENDERTARGET,
                  &format, &pool),
        nullptr);
    EXPECT_EQ(pool, GFX_POOL_DEFAULT);
    // 32, 16 and 8 texels; the system-memory step is skipped for a render
    // target, so 8 is asked twice.
    EXPECT_EQ(system.log().count("createTexture"), 4);
    EXPECT_TRUE(logged("Can't reduce image [target] more than 4x4"));
}

} // namespace
} // namespace kv
