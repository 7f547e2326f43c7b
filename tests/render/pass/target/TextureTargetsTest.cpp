// Texture requirement checks, passes into a surface and saving a texture as a
// PNG in memory, on the null device.
#include "render/pass/target/RenderToSurface.h"
#include "render/resource/texture/TextureRequirements.h"
#include "render/resource/texture/TextureSaver.h"

#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "support/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kv {
namespace {

using namespace platform;

// These tests run on a null device created as 32 by 16 and cover three steps of working with
// textures. A request is first adjusted to what the device accepts, a pass then borrows the
// device's target, depth surface and viewport and gives them back, and finally a texture's pixels
// go out as a PNG and are decoded again for comparison. The pass test depends on call order: a
// begin must be matched by one end, and either call out of turn is refused. Each test builds its
// own fixture, so a scripted failure or a bound target cannot carry over to the next.
class TextureTargetsTest : public testing::Test {
protected:
    test::NullGfxDevice gfx {32, 16};
    // Both shortcuts point into gfx, so gfx has to be declared above them: members are initialised
    // in the order of their declaration.
    NullSystem& system = gfx.system;
    NullDevice* device = gfx.device;
};

// One request together with what the check should turn it into. The want fields are compared only
// when result is GFX_OK, so in a refused row they have no effect.
struct RequirementCase {
    const char* what;
    int32_t width;
    int32_t height;
    int32_t levels;
    uint32_t usage;
    GfxFormat format;
    GfxPool pool;
    GfxResult result;
    int32_t wantWidth;
    int32_t wantHeight;
    int32_t wantLevels;
    GfxFormat wantFormat;
};

TEST_F(TextureTargetsTest, RequirementsAdjustTheRequestInPlace)
{
    // The whole chain runs down to a single pixel along the longer edge: 256 gives 9 levels (256,
    // 128, ... 1) and 64 by 16 gives 7. Both 0 and a count that is too high, such as 30, end up
    // there. Each edge is cut on its own and not rounded, so 8192 by 100 becomes 4096 by 100.
    const RequirementCase cases[] = {
        {"a size of 0 becomes 256 with the whole chain", 0, 0, 0, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, GFX_OK, 256,
            256, 9, GFX_FORMAT_A8R8G8B8},
        {"sizes are cut to the device's limit", 8192, 100, 1, 0, GFX_FORMAT_L8, GFX_POOL_MANAGED, GFX_OK, 4096, 100, 1,
            GFX_FORMAT_L8},
        {"too many levels become the chain", 64, 16, 30, 0, GFX_FORMAT_DXT5, GFX_POOL_MANAGED, GFX_OK, 64, 16, 7,
            GFX_FORMAT_DXT5},
        {"an unknown format becomes A8R8G8B8", 16, 16, 1, 0, GFX_FORMAT_UNKNOWN, GFX_POOL_MANAGED, GFX_OK, 16, 16, 1,
            GFX_FORMAT_A8R8G8B8},
        {"render targets are not compressed", 16, 16, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_DXT1, GFX_POOL_DEFAULT,
            GFX_OK, 16, 16, 1, GFX_FORMAT_A8R8G8B8},
        {"nor three bytes wide", 16, 16, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_R8G8B8, GFX_POOL_DEFAULT, GFX_OK, 16, 16,
            1, GFX_FORMAT_X8R8G8B8},
        {"render targets are not managed", 16, 16, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED,
            GFX_ERR_INVALID_CALL, 16, 16, 1, GFX_FORMAT_A8R8G8B8},
    };
    for (const RequirementCase& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // The check writes its answers through pointers, so each case works on copies and the
        // constant table keeps the original request.
        int32_t width = testCase.width;
        int32_t height = testCase.height;
        int32_t levels = testCase.levels;
        GfxFormat format = testCase.format;
        EXPECT_EQ(TextureRequirements::check(*device, &width, &height, &levels, testCase.usage, &format, testCase.pool),
            testCase.result);
        if (testCase.result == GFX_OK) {
            EXPECT_EQ(width, testCase.wantWidth);
            EXPECT_EQ(height, testCase.wantHeight);
            EXPECT_EQ(levels, testCase.wantLevels);
            EXPECT_EQ(format, testCase.wantFormat);
        }
    }
    // The edge is cut before the levels are counted: 4096 is 2 to the 12th, which makes 13 levels,
    // while a chain counted from 9000 would have 14.
    int32_t edge = 9000;
    int32_t levels = 0;
    GfxFormat format = GFX_FORMAT_X8R8G8B8;
    ASSERT_EQ(TextureRequirements::checkCube(*device, &edge, &levels, 0, &format, GFX_POOL_MANAGED), GFX_OK);
    EXPECT_EQ(edge, 4096);
    EXPECT_EQ(levels, 13);
}

TEST_F(TextureTargetsTest, APassBindsTheSurfaceAndPutsTheTargetsBack)
{
    std::unique_ptr<GfxTexture> texture;
    ASSERT_EQ(device->createTexture(8, 4, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_A8R8G8B8, GFX_POOL_DEFAULT, &texture),
        GFX_OK);
    GfxResult result = GFX_OK;
    // The renderer has the same size and format as the texture above and is given a D16 depth
    // format of its own, which is why the depth surface changes during the pass.
    auto renderer = RenderToSurface::create(*device, 8, 4, GFX_FORMAT_A8R8G8B8, true, GFX_FORMAT_D16, &result);
    ASSERT_NE(renderer, nullptr);
    // The target, depth surface and viewport are noted before the pass, as the reference for what
    // endScene() has to restore.
    GfxSurface* const backBuffer = device->renderTarget(0);
    GfxSurface* const depth = device->depthStencilSurface();
    const GfxViewport before = device->viewport();
    GfxSurface* const surface = texture->surfaceLevel(0);

    const GfxViewport pass {0, 0, 8, 4, 0.0f, 1.0f};
    ASSERT_EQ(renderer->beginScene(surface, &pass), GFX_OK);
    EXPECT_EQ(device->renderTarget(0), surface);
    EXPECT_NE(device->depthStencilSurface(), depth);
    EXPECT_NE(device->depthStencilSurface(), nullptr);
    EXPECT_EQ(device->viewport(), pass);
    EXPECT_TRUE(device->state().inScene());
    // A second begin inside a pass is refused. The end that follows must still succeed and restore
    // the targets noted before the first begin, so the refused call may not disturb what the pass
    // saved.
    EXPECT_EQ(renderer->beginScene(surface, &pass), GFX_ERR_INVALID_CALL);
    ASSERT_EQ(renderer->endScene(), GFX_OK);
    EXPECT_EQ(device->renderTarget(0), backBuffer);
    EXPECT_EQ(device->depthStencilSurface(), depth);
    EXPECT_EQ(device->viewport(), before);
    EXPECT_FALSE(device->state().inScene());
    EXPECT_EQ(renderer->endScene(), GFX_ERR_INVALID_CALL);

    // A refused target leaves the device as it was.
    system.script().failNext("beginScene", GFX_ERR_DEVICE_LOST);
    // The scripted error must come back unchanged, with the back buffer bound and the renderer
    // outside a scene, so that a caller can try again later without calling endScene().
    EXPECT_EQ(renderer->beginScene(surface, &pass), GFX_ERR_DEVICE_LOST);
    EXPECT_EQ(device->renderTarget(0), backBuffer);
    EXPECT_FALSE(renderer->inScene());
}

TEST_F(TextureTargetsTest, TexturesSaveAsPngWithTheirPixels)
{
    struct Case {
        const char* what;
        uint32_t usage;
        GfxPool pool;
        GfxFormat format;
    };
    const Case cases[] = {
        {"a managed texture", 0, GFX_POOL_MANAGED, GFX_FORMAT_A8R8G8B8},
        {"a render target, read back", GFX_USAGE_RENDERTARGET, GFX_POOL_DEFAULT, GFX_FORMAT_X8R8G8B8},
    };
    // Two of the alpha values are below 0xFF, so a save that dropped or forced alpha on the
    // A8R8G8B8 texture would be noticed.
    const uint32_t pixels[4] = {0x80FF0000, 0xFF00FF00, 0x400000FF, 0xFF123456};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        std::unique_ptr<GfxTexture> texture;
        ASSERT_EQ(device->createTexture(2, 2, 1, testCase.usage, testCase.format, testCase.pool, &texture), GFX_OK);
        GfxSurface* level = texture->surfaceLevel(0);
        GfxLockedRect locked;
        ASSERT_EQ(level->lockRect(&locked, nullptr, 0), GFX_OK);
        // Two pixels of four bytes make 8 bytes a row. The rows are copied one by one because the
        // pitch may be larger than that.
        std::memcpy(locked.bits, pixels, 8);
        std::memcpy(locked.bits + locked.pitch, pixels + 2, 8);
        ASSERT_EQ(level->unlockRect(), GFX_OK);

        MemoryStream png;
        ASSERT_TRUE(TextureSaver::saveToPng(*device, *texture, png));
        ImageBuffer image;
        ASSERT_TRUE(decodeImage(png.data(), static_cast<size_t>(png.size()), image, false));
        // Only the format with real alpha is expected to give four bytes a pixel; the X8 format is
        // stored as three.
        const bool alpha = testCase.format == GFX_FORMAT_A8R8G8B8;
        ASSERT_EQ(image.bytesPerPixel(), alpha ? 4 : 3);
        for (int32_t i = 0; i < 4; ++i) {
            const uint8_t* at = image.row(i / 2) + (i % 2) * image.bytesPerPixel();
            // The decoded bytes lie in the order blue, green, red and then alpha, and are put
            // together as ARGB. Without alpha 0xFF is filled in on both sides, so the third pixel,
            // 0x400000FF, is compared as 0xFF0000FF.
            uint32_t value = static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[1]) << 8 | at[0];
            value |= (alpha ? static_cast<uint32_t>(at[3]) : 0xFFu) << 24;
            EXPECT_EQ(value, alpha ? pixels[i] : (pixels[i] | 0xFF000000u)) << i;
        }
    }
}

} // namespace
} // namespace kv
