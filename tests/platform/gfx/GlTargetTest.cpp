// Render targets on the GL device: drawing into textures and back, passes
// with their own depth buffer, A8 targets, stretch copies (also resolving
// multisampling) and readback.
#include "support/GlTestDevice.h"

#include <cstring>

namespace kv::test {
namespace {

using namespace platform;

using GlTargetTest = GlDeviceTest;

// GL counts window rows from the bottom, this interface from the top. A missing or doubled flip
// would swap the two colours, either when reading the target directly or when sampling it
// afterwards.
TEST_F(GlTargetTest, TextureRenderTargetRoundTripKeepsRowsInPlace)
{
    std::unique_ptr<GfxTexture> target;
    ASSERT_EQ(device->createTexture(64, 64, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_A8R8G8B8, GFX_POOL_DEFAULT,
                  &target),
        GFX_OK);
    ASSERT_EQ(device->setRenderTarget(0, target->surfaceLevel(0)), GFX_OK);
    // Binding a target resets the viewport to the whole of it, so no setViewport call is needed
    // before drawing.
    EXPECT_EQ(device->viewport(), (GfxViewport {0, 0, 64, 64, 0.0f, 1.0f}));
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0), GFX_OK);
    // The quad's arguments run left, top, right, bottom. From y = 1 down to 0 it covers rows 0 to
    // 31 of 64, so row 8 is red and row 56 keeps the blue of the clear.
    drawQuad(-1, 1, 1, 0, 0.5f, 0xFFFF0000); // top half red
    EXPECT_PRED_FORMAT2(colorNear, pixel(32, 8), 0xFFFF0000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(32, 56), 0xFF0000FFu);

    // The texture must stop being the target before it is sampled: in GL, reading a texture while
    // drawing into it gives undefined results.
    ASSERT_EQ(device->setRenderTarget(0, device->backBuffer()), GFX_OK);
    EXPECT_EQ(device->viewport().width, WIDTH);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->setTexture(0, target.get()), GFX_OK);
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(320, 60), 0xFFFF0000u); // texture row 0 is the screen's top
    // Screen row 420 of 480 falls on texture row 56, and row 60 above on row 8: the same rows that
    // were read directly from the target.
    EXPECT_PRED_FORMAT2(colorNear, pixel(320, 420), 0xFF0000FFu);
}

TEST_F(GlTargetTest, APassIntoATextureUsesItsOwnDepthBuffer)
{
    std::unique_ptr<GfxTexture> target;
    std::unique_ptr<GfxSurface> depth;
    ASSERT_EQ(device->createTexture(64, 64, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_X8R8G8B8, GFX_POOL_DEFAULT,
                  &target),
        GFX_OK);
    ASSERT_EQ(device->createDepthStencilSurface(64, 64, GFX_FORMAT_D16, GFX_MULTISAMPLE_NONE, 0, &depth), GFX_OK);
    // A borrowed pointer to the device's own depth surface, kept so that it can be bound again
    // after the pass.
    GfxSurface* mainDepth = device->depthStencilSurface();
    ASSERT_NE(mainDepth, nullptr);
    ASSERT_EQ(device->setRenderState(GFX_RS_ZENABLE, GFX_ZB_TRUE), GFX_OK);
    // The back buffer's depth holds 0.1 everywhere: nothing further may pass there.
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_ZBUFFER, 0, 0.1f, 0), GFX_OK);

    // Colour target and depth surface are separate bindings, so the pass switches both and both
    // are put back afterwards.
    ASSERT_EQ(device->setRenderTarget(0, target->surfaceLevel(0)), GFX_OK);
    ASSERT_EQ(device->setDepthStencilSurface(depth.get()), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), GFX_OK);
    drawQuad(-1, 1, 0, -1, 0.2f, 0xFF00FF00); // near, left half
    // On the left 0.8 loses against the 0.2 just written; on the right it passes against the
    // cleared 1.0. Had the pass used the back buffer's depth of 0.1, both quads would fail and
    // leave black.
    drawQuad(-1, 1, 1, -1, 0.8f, 0xFFFF0000); // far, everywhere
    EXPECT_PRED_FORMAT2(colorNear, pixel(16, 32), 0xFF00FF00u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(48, 32), 0xFFFF0000u);
    // Stencil is refused on a depth buffer without one.
    EXPECT_EQ(device->clear(0, nullptr, GFX_CLEAR_STENCIL, 0, 1.0f, 0), GFX_ERR_INVALID_CALL);

    ASSERT_EQ(device->setRenderTarget(0, device->backBuffer()), GFX_OK);
    ASSERT_EQ(device->setDepthStencilSurface(mainDepth), GFX_OK);
    // Clears colour only. The 0.1 stored in the main depth buffer before the pass has to survive
    // for the next check.
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    // 0.5 lies behind 0.1, so the white quad must vanish. White here would mean that the pass had
    // cleared or overwritten the main depth buffer.
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(320, 240), 0xFF000000u);
}

TEST_F(GlTargetTest, AlphaOnlyTargetsKeepAlpha)
{
    std::unique_ptr<GfxTexture> target;
    ASSERT_EQ(device->createTexture(32, 32, 1, GFX_USAGE_RENDERTARGET, GFX_FORMAT_A8, GFX_POOL_DEFAULT, &target),
        GFX_OK);
    ASSERT_EQ(device->setRenderTarget(0, target->surfaceLevel(0)), GFX_OK);
    // The white in the clear colour has nowhere to go in an alpha-only target. Reading back gives
    // zero for the colour channels and 0x40 for alpha.
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0x40FFFFFF, 1.0f, 0), GFX_OK);
    drawQuad(-1, 1, 0, -1, 0.5f, 0xC0000000);
    EXPECT_PRED_FORMAT2(colorNear, pixel(8, 16), 0xC0000000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(24, 16), 0x40000000u);
    // Without the alpha write bit nothing reaches the target.
    ASSERT_EQ(device->setRenderState(GFX_RS_COLORWRITEENABLE, 7), GFX_OK);
    // Mask 7 is red, green and blue (1 + 2 + 4); alpha is bit 8. For this target that switches off
    // all writing, so the quad leaves 0x40 in place.
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(24, 16), 0x40000000u);

    // Sampled, an A8 texture is black with its alpha.
    ASSERT_EQ(device->setRenderState(GFX_RS_COLORWRITEENABLE, 15), GFX_OK);
    ASSERT_EQ(device->setRenderTarget(0, device->backBuffer()), GFX_OK);
    // White rather than black, so that the black expected below must come from the sampled texture
    // and not from the clear.
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->setTexture(0, target.get()), GFX_OK);
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
    // Column 100 of 640 falls on texel 5 of 32, in the half drawn with 0xC0. Column 500 falls on
    // texel 25, which still has the clear's 0x40.
    EXPECT_PRED_FORMAT2(colorNear, pixel(100, 240), 0xC0000000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(500, 240), 0x40000000u);
}

TEST_F(GlTargetTest, StretchRectScalesBetweenTargets)
{
    // Rectangles are left, top, right, bottom, with the right and bottom edges excluded, so these
    // four tile the back buffer without overlap.
    const GfxRect quadrants[4] = {{0, 0, 320, 240}, {320, 0, 640, 240}, {0, 240, 320, 480}, {320, 240, 640, 480}};
    const uint32_t colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int32_t q = 0; q < 4; ++q) {
        ASSERT_EQ(device->clear(1, &quadrants[q], GFX_CLEAR_TARGET, colors[q], 1.0f, 0), GFX_OK);
    }
    std::unique_ptr<GfxSurface> small;
    ASSERT_EQ(device->createRenderTarget(64, 48, GFX_FORMAT_A8R8G8B8, GFX_MULTISAMPLE_NONE, 0, false, &small), GFX_OK);
    // Null rectangles mean the whole surface, so this shrinks 640 by 480 to 64 by 48. Each
    // quadrant becomes 32 by 24 pixels, and the probes sit at the centres.
    ASSERT_EQ(device->stretchRect(device->backBuffer(), nullptr, small.get(), nullptr, GFX_TEXF_POINT), GFX_OK);
    EXPECT_PRED_FORMAT2(colorNear, pixelOf(small.get(), 16, 12), colors[0]);
    EXPECT_PRED_FORMAT2(colorNear, pixelOf(small.get(), 48, 12), colors[1]);
    EXPECT_PRED_FORMAT2(colorNear, pixelOf(small.get(), 16, 36), colors[2]);
    EXPECT_PRED_FORMAT2(colorNear, pixelOf(small.get(), 48, 36), colors[3]);

    // A part of the source into a part of the destination.
    const GfxRect from {320, 240, 640, 480};
    const GfxRect to {0, 0, 32, 24};
    ASSERT_EQ(device->stretchRect(device->backBuffer(), &from, small.get(), &to, GFX_TEXF_LINEAR), GFX_OK);
    // The white bottom right quadrant now covers what was red. The green probe next to it lies
    // outside the destination rectangle and must be untouched.
    EXPECT_PRED_FORMAT2(colorNear, pixelOf(small.get(), 16, 12), colors[3]);
    EXPECT_PRED_FORMAT2(colorNear, pixelOf(small.get(), 48, 12), colors[1]);

    // The right edge of 700 exceeds the width of 640. Such a rectangle is refused as a whole, not
    // clipped.
    const GfxRect outside {600, 0, 700, 10};
    EXPECT_EQ(device->stretchRect(device->backBuffer(), &outside, small.get(), nullptr, GFX_TEXF_POINT),
        GFX_ERR_INVALID_CALL);
    // A surface cannot be copied onto itself, even with whole-surface rectangles.
    EXPECT_EQ(device->stretchRect(small.get(), nullptr, small.get(), nullptr, GFX_TEXF_POINT), GFX_ERR_INVALID_CALL);
}

TEST_F(GlTargetTest, StretchRectResolvesAMultisampledBackBuffer)
{
    GfxPresentParameters parameters = backBuffer(WIDTH, HEIGHT, GFX_FORMAT_X8R8G8B8);
    parameters.multiSampleType = GFX_MULTISAMPLE_4;
    // From here on the fixture's device is one whose back buffer has four samples per pixel.
    ASSERT_TRUE(makeDevice(parameters));
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF203040, 1.0f, 0), GFX_OK);
    drawQuad(-1, 1, 0, -1, 0.5f, 0xFFC0C000);
    std::unique_ptr<GfxSurface> resolved;
    ASSERT_EQ(device->createRenderTarget(WIDTH, HEIGHT, GFX_FORMAT_X8R8G8B8, GFX_MULTISAMPLE_NONE, 0, false, &resolved),
        GFX_OK);
    // Equal sizes and no filter: a pure resolve. The probes keep well away from the quad's edge at
    // column 320, where samples of both colours could mix.
    ASSERT_EQ(device->stretchRect(device->backBuffer(), nullptr, resolved.get(), nullptr, GFX_TEXF_NONE), GFX_OK);
    EXPECT_PRED_FORMAT2(colorNear, pixelOf(resolved.get(), 100, 240), 0xFFC0C000u);
    EXPECT_PRED_FORMAT2(colorNear, pixelOf(resolved.get(), 500, 240), 0xFF203040u);

    std::unique_ptr<GfxSurface> half;
    ASSERT_EQ(device->createRenderTarget(320, 240, GFX_FORMAT_X8R8G8B8, GFX_MULTISAMPLE_NONE, 0, false, &half), GFX_OK);
    // Resolving and halving in one call. A GL framebuffer blit does not scale a multisampled
    // source, so this case cannot be served the way the equal-sized one is. Column 50 here
    // corresponds to column 100 of the source.
    ASSERT_EQ(device->stretchRect(device->backBuffer(), nullptr, half.get(), nullptr, GFX_TEXF_LINEAR), GFX_OK);
    EXPECT_PRED_FORMAT2(colorNear, pixelOf(half.get(), 50, 120), 0xFFC0C000u);

    // Samples are not read back directly.
    std::unique_ptr<GfxSurface> copy;
    ASSERT_EQ(device->createOffscreenPlainSurface(WIDTH, HEIGHT, GFX_FORMAT_X8R8G8B8, GFX_POOL_SYSTEMMEM, &copy),
        GFX_OK);
    // The copy has the right size, format and pool, so multisampling is the only reason left for
    // the refusal. The way to such pixels is a stretchRect into a plain target first.
    EXPECT_EQ(device->getRenderTargetData(device->backBuffer(), copy.get()), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->present(nullptr), GFX_OK);
}

TEST_F(GlTargetTest, LockableRenderTargetsAndReadbackRules)
{
    std::unique_ptr<GfxSurface> target;
    ASSERT_EQ(device->createRenderTarget(16, 16, GFX_FORMAT_A8R8G8B8, GFX_MULTISAMPLE_NONE, 0, true, &target), GFX_OK);
    ASSERT_EQ(device->setRenderTarget(0, target.get()), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0x80112233, 1.0f, 0), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(target->lockRect(&locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    uint32_t value = 0;
    // Pixel (5, 5) starts five rows of pitch bytes and five pixels of 4 bytes in. The pitch comes
    // from the lock, not from the width, as rows may be padded.
    std::memcpy(&value, locked.bits + 5 * locked.pitch + 5 * 4, 4);
    EXPECT_EQ(value, 0x80112233u);
    ASSERT_EQ(target->unlockRect(), GFX_OK);

    std::unique_ptr<GfxSurface> wrongSize;
    ASSERT_EQ(device->createOffscreenPlainSurface(8, 16, GFX_FORMAT_A8R8G8B8, GFX_POOL_SYSTEMMEM, &wrongSize), GFX_OK);
    // 8 by 16 against 16 by 16: the sizes must be equal, as a readback does not scale.
    EXPECT_EQ(device->getRenderTargetData(target.get(), wrongSize.get()), GFX_ERR_INVALID_CALL);
    std::unique_ptr<GfxSurface> scratch;
    ASSERT_EQ(device->createOffscreenPlainSurface(16, 16, GFX_FORMAT_A8R8G8B8, GFX_POOL_SCRATCH, &scratch), GFX_OK);
    // Size and format match this time; only the pool is wrong. Readback goes to system memory
    // surfaces, not to scratch ones.
    EXPECT_EQ(device->getRenderTargetData(target.get(), scratch.get()), GFX_ERR_INVALID_CALL);
    std::unique_ptr<GfxSurface> fixed;
    ASSERT_EQ(device->createRenderTarget(16, 16, GFX_FORMAT_A8R8G8B8, GFX_MULTISAMPLE_NONE, 0, false, &fixed), GFX_OK);
    // Made with the lockable argument false, unlike the first target, and therefore refused.
    EXPECT_EQ(fixed->lockRect(&locked, nullptr, 0), GFX_ERR_INVALID_CALL);
    // A target that dies while bound leaves no binding behind.
    target.reset();
    // Null rather than a dangling pointer: the dying surface has to be taken out of the device's
    // bindings.
    EXPECT_EQ(device->renderTarget(0), nullptr);
    // The device must remain usable after losing its target; binding the back buffer is enough to
    // draw again.
    ASSERT_EQ(device->setRenderTarget(0, device->backBuffer()), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF00FF00, 1.0f, 0), GFX_OK);
    EXPECT_PRED_FORMAT2(colorNear, pixel(3, 3), 0xFF00FF00u);
}

} // namespace
} // namespace kv::test
