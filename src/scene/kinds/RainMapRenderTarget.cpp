/*
 * Draws the scene from above into a ProcRainMap render target and copies the result into an image
 * in system memory. One texture reference owns the target; draw and read look it up through
 * target() on each call and fail when there is none. prepare sets the depth test and the shader
 * programs, and draw must precede read for the image to show the requested area.
 */
#include "scene/kinds/RainMapRenderTarget.h"

#include "render/device/state/DeviceStateCache.h"
#include "render/frame/RenderCore.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureManager.h"

#include <cstring>

namespace kv {
namespace {

constexpr int32_t RAIN_TARGET_DEPTH_LESS_EQUAL = 6;
constexpr int32_t RAIN_TARGET_PIXEL_BYTES = 4;

} // namespace

RainMapRenderTarget::~RainMapRenderTarget()
{
    release();
}

bool RainMapRenderTarget::allocate()
{
    // Drops whatever an earlier call allocated, so allocate can be repeated.
    reference_.release(true);
    reference_.setup(TARGET_NAME, TextureRef::KIND_2D, 0, 0, 0);
    // Success also requires that the handler behind the reference is a ProcRainMap, as draw and
    // read need that type.
    return reference_.allocateDefault(render_.textures(), RenderTextures::TARGET_USAGE, false) && target() != nullptr;
}

void RainMapRenderTarget::release()
{
    reference_.release(true);
}

ProcRainMap* RainMapRenderTarget::target() const
{
    // Null both when the reference has no handler and when its handler is of another type.
    return dynamic_cast<ProcRainMap*>(reference_.currentHandler());
}

void RainMapRenderTarget::prepare(float bottom)
{
    ShaderCore& shaders = render_.shaders();
    shaders.stateBlock().setZFunc(RAIN_TARGET_DEPTH_LESS_EQUAL);
    // The map's bottom height goes into the second component of the binding; a missing program or
    // binding is passed over without an error.
    if (ShaderProgram* vertex = shaders.setVertexProgram(VERTEX_PROGRAM))
        if (VertexData* base = vertex->binding(SV_TT0))
            base->setValues(0.0f, bottom, 0.0f, 0.0f);
    (void)shaders.setPixelProgram(PIXEL_PROGRAM);
}

bool RainMapRenderTarget::draw(const OrthoArea& area, int32_t width, int32_t height)
{
    ProcRainMap* rain = target();
    if (!rain)
        return false;
    // The size must be set before rendering, which draws with it.
    rain->setSegmentSize(width, height);
    return rain->renderSceneOrtho(render_, area);
}

RainTraceTarget::Readback RainMapRenderTarget::read(ImageBuffer& image)
{
    using namespace platform;
    ProcRainMap* rain = target();
    GfxDevice* device = render_.stateCache().device();
    if (!rain || !device || !rain->texture2D())
        return Readback::FAILED;
    GfxSurface* surface = rain->texture2D()->surfaceLevel(0);
    if (!surface)
        return Readback::NO_SURFACE;
    // The copy takes its size and format from the surface itself, not from the image, because
    // getRenderTargetData needs both surfaces to match.
    const GfxSurfaceDesc desc = surface->desc();
    std::unique_ptr<GfxSurface> copy;
    if (gfxFailed(device->createOffscreenPlainSurface(desc.width, desc.height, desc.format, GFX_POOL_SYSTEMMEM, &copy)) ||
        gfxFailed(device->getRenderTargetData(surface, copy.get())))
        return Readback::FAILED;
    GfxLockedRect locked;
    const GfxResult result = copy->lockRect(&locked, nullptr, GFX_LOCK_READONLY);
    // Tested before the general failure check, so that this case is reported as LOCK_REFUSED and
    // not as SKIPPED.
    if (result == GFX_ERR_INVALID_CALL)
        return Readback::LOCK_REFUSED;
    if (gfxFailed(result) || !locked.bits)
        return Readback::SKIPPED;
    // A target made smaller than asked (the device refused the size) has
    // rows of another length: nothing of it fits the image.
    Readback outcome = Readback::BAD_PITCH;
    // The device may pad its rows: they are copied one by one.
    if (locked.pitch >= image.stride() && desc.width == image.width() && desc.height == image.height() &&
        image.bytesPerPixel() == RAIN_TARGET_PIXEL_BYTES) {
        // Source and destination advance by different steps: with a pitch of 1280 and a stride of
        // 1024, row 2 is copied from byte 2560 to byte 2048.
        const auto* bits = static_cast<const uint8_t*>(locked.bits);
        for (int32_t y = 0; y < image.height(); ++y)
            std::memcpy(image.pixels() + static_cast<size_t>(y) * static_cast<size_t>(image.stride()),
                        bits + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch),
                        static_cast<size_t>(image.stride()));
        outcome = Readback::COPIED;
    }
    (void)copy->unlockRect(); // locked above
    // Returned only here, so that the surface is unlocked after a mismatch as well as after a
    // copy.
    return outcome;
}

} // namespace kv
