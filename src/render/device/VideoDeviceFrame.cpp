// The device's frame operations: the scene's begin with its clears and the
// gamma ramp, its end with the present, the breaks around passes into render
// targets, the clip plane, and reading the finished frame back.
#include "core/image/ImageBuffer.h"
#include "core/util/PackColor.h"
#include "render/device/DeviceClient.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"
#include "render/device/VideoHost.h"
#include "render/device/ViewportFit.h"
#include "render/device/state/DeviceStateCache.h"

#include <algorithm>
#include <cstring>

namespace kv {

using namespace platform;

namespace {

uint32_t alphaByte(float alpha)
{
    // (A + 1) / 2 of a term that is not a number, or below -1, clears with no alpha.
    if (!(alpha > 0.0f))
        return 0;
    return static_cast<uint32_t>(std::min(alpha, 1.0f) * 255.0f);
}

} // namespace

bool VideoDevice::beginScene()
{
    if (!checkDevice() || gfxFailed(device_->beginScene()))
        return false;
    const bool cleared = clearViewport(true);
    // A window shares the desktop's gamma; only full screen sets its own.
    if (!parameters_.windowed)
        device_->setGammaRamp(0, GFX_GAMMA_CALIBRATE, gammaRamp_);
    return cleared;
}

bool VideoDevice::endScene()
{
    if (!checkDevice())
        return false;
    // A scene that was never begun (its frame was skipped) still presents
    // what the back buffer holds.
    (void)device_->endScene();
    return present();
}

bool VideoDevice::present()
{
    if (!device_)
        return false;
    const GfxRect whole{0, 0, parameters_.backBufferWidth, parameters_.backBufferHeight};
    if (gfxSucceeded(device_->present(parameters_.swapEffect == GFX_SWAP_COPY ? &whole : nullptr)))
        return true;
    return checkDevice();
}

bool VideoDevice::suspendScene()
{
    // The render core's primitive batch is flushed here once it exists.
    return checkDevice() && gfxSucceeded(device_->endScene());
}

bool VideoDevice::resumeScene()
{
    return checkDevice() && clearViewport(false) && gfxSucceeded(device_->beginScene());
}

bool VideoDevice::clearViewport(bool clear)
{
    if (!checkDevice())
        return false;
    const GfxColor alpha = clearColour() & 0xFF000000u;
    const uint32_t flags = GFX_CLEAR_TARGET | (parameters_.enableAutoDepthStencil ? GFX_CLEAR_ZBUFFER : 0u);
    const GfxViewport whole{0, 0, parameters_.backBufferWidth, parameters_.backBufferHeight, 0.0f, 1.0f};
    if (gfxFailed(device_->setViewport(whole)))
        return false;
    if (clear && gfxFailed(device_->clear(0, nullptr, flags, alpha, 1.0f, 0)))
        return false;
    const VideoSettings& mode = core_.currentSettings();
    const GfxViewport view =
        fitViewportToAspect(whole, parameters_.backBufferWidth, parameters_.backBufferHeight, mode.res_width,
                            mode.res_height, core_.fixedViewAspect());
    if (gfxFailed(device_->setViewport(view)))
        return false;
    if (!clear)
        return true;
    return gfxSucceeded(device_->clear(0, nullptr, flags, clearColour(), 1.0f, 0));
}

uint32_t VideoDevice::clearColour() const
{
    const VideoHost& host = core_.host();
    const GfxColor alpha = alphaByte((host.clearAlphaTerm() + 1.0f) * 0.5f) << 24;
    const std::array<float, 3> color = host.clearColor();
    return alpha | packColorRGB(color[0], color[1], color[2]);
}

void VideoDevice::restoreGammaRamp()
{
    if (device_)
        device_->setGammaRamp(0, GFX_GAMMA_CALIBRATE, gammaRamp_);
}

bool VideoDevice::clearDepth()
{
    return checkDevice() && gfxSucceeded(device_->clear(0, nullptr, GFX_CLEAR_ZBUFFER, 0, 1.0f, 0));
}

bool VideoDevice::setClipPlane(const GfxPlane* plane)
{
    if (!device_)
        return false;
    // A plane the device refuses leaves clipping as it was.
    if (plane && gfxFailed(device_->setClipPlane(0, *plane)))
        return false;
    if (DeviceClient* client = core_.client())
        client->stateCache().setRenderState(CRS_CLIPPLANEENABLE, plane ? 1 : 0);
    return true;
}

bool VideoDevice::clipPlaneEnabled() const
{
    DeviceClient* client = core_.client();
    return client && client->stateCache().pendingRenderState(CRS_CLIPPLANEENABLE) == 1;
}

bool VideoDevice::readBackBuffer(ImageBuffer& out, int32_t width, int32_t height)
{
    if (!device_ || width <= 0 || height <= 0)
        return false;
    GfxSurface* back = device_->backBuffer();
    if (!back)
        return false;
    const GfxSurfaceDesc desc = back->desc();
    if (desc.format != GFX_FORMAT_X8R8G8B8 && desc.format != GFX_FORMAT_A8R8G8B8)
        return false;
    std::unique_ptr<GfxSurface> copy;
    if (gfxFailed(device_->createOffscreenPlainSurface(desc.width, desc.height, desc.format, GFX_POOL_SYSTEMMEM,
                                                       &copy)) ||
        gfxFailed(device_->getRenderTargetData(back, copy.get())))
        return false;
    GfxLockedRect locked;
    if (gfxFailed(copy->lockRect(&locked, nullptr, GFX_LOCK_READONLY)))
        return false;
    const bool allocated = out.allocate(width, height, false);
    if (allocated) {
        // Nearest texel of the back buffer for each pixel of the picture;
        // both are stored top row first, blue first.
        for (int32_t y = 0; y < height; ++y) {
            const int64_t sourceY = static_cast<int64_t>(y) * desc.height / height;
            const uint8_t* sourceRow = locked.bits + sourceY * locked.pitch;
            uint8_t* row = out.row(y);
            for (int32_t x = 0; x < width; ++x) {
                const int64_t sourceX = static_cast<int64_t>(x) * desc.width / width;
                std::memcpy(row + x * 3, sourceRow + sourceX * 4, 3);
            }
        }
    }
    // Locked above; an unlock only fails on a surface that is not locked.
    (void)copy->unlockRect();
    return allocated;
}

} // namespace kv
