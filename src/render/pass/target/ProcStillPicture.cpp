#include "render/pass/target/ProcStillPicture.h"

namespace kv {

using namespace platform;

namespace {

constexpr GfxColor STILL_PICTURE_BLACK = 0xFF000000u;

} // namespace

ProcStillPicture::ProcStillPicture(const TextureEnvironment& environment) : ProcHDR(environment, NAME) {}

bool ProcStillPicture::load()
{
    if (refuseSecondLoad())
        return false;
    if (backBuffer() == nullptr)
        return false;
    setupFromBackBuffer(0);
    if (!ProcHDR::load())
        return false;
    clearToBlack();
    setAlpha(false);
    return true;
}

bool ProcStillPicture::capture(PassContext& render)
{
    if (texture2D() == nullptr && !load())
        return false;
    const bool copied = captureBackBuffer(render);
    setAlpha(false);
    return copied;
}

void ProcStillPicture::clearToBlack()
{
    GfxDevice* device = environment().device;
    GfxSurface* surface = texture2D() ? texture2D()->surfaceLevel(0) : nullptr;
    if (device == nullptr || surface == nullptr)
        return;
    GfxSurface* const target = device->renderTarget(0);
    const GfxViewport viewport = device->viewport();
    const GfxViewport whole {0, 0, width(), height(), 0.0f, 1.0f};
    // A refused step leaves the texture as the device made it.
    if (gfxSucceeded(device->setRenderTarget(0, surface)) && gfxSucceeded(device->setViewport(whole)))
        (void)device->clear(0, nullptr, GFX_CLEAR_TARGET, STILL_PICTURE_BLACK, 1.0f, 0);
    (void)device->setRenderTarget(0, target);
    (void)device->setViewport(viewport);
}

} // namespace kv
