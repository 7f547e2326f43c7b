#include "render/VideoCore.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "platform/gfx/GfxBackends.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/time/Clock.h"
#include "core/image/ImageBuffer.h"
#include "render/DebugScenePicture.h"

#include <cmath>
#include <cstring>

namespace kv {

VideoCore::VideoCore() = default;

VideoCore::~VideoCore()
{
    releaseDevice();
}

bool VideoCore::attachWindow(platform::Window& window)
{
    releaseDevice();
    std::unique_ptr<platform::GfxSystem> system = platform::openGfxOnWindow(window);
    platform::GfxPresentParameters parameters;
    parameters.backBufferWidth = mode_.width;
    parameters.backBufferHeight = mode_.height;
    parameters.windowed = mode_.windowMode != 0;
    parameters.presentationInterval = platform::GFX_PRESENT_INTERVAL_ONE;
    std::unique_ptr<platform::GfxDevice> device;
    if (!system || system->createDevice(0, platform::GFX_DEVICE_HAL, platform::GFX_CREATE_HARDWARE_VERTEXPROCESSING,
                                        parameters, &device) != platform::GFX_OK) {
        logger().info("No drawing device for the window: the game runs without pictures");
        return false;
    }
    system_ = std::move(system);
    device_ = std::move(device);
    return true;
}

bool VideoCore::loadScenePicture(const std::string& path)
{
    picture_.reset();
    if (!device_)
        return false;
    auto picture = std::make_unique<DebugScenePicture>();
    if (!picture->create(*device_, path))
        return logger().error("No debug scene picture from the shader package [%s]", path.c_str());
    picture_ = std::move(picture);
    return true;
}

void VideoCore::drawFrame()
{
    if (picture_ && showPicture_) {
        // One turn of the cube every eight seconds of real time.
        const platform::Clock& clock = platform::systemClock();
        const double seconds = static_cast<double>(clock.counter()) / static_cast<double>(clock.frequency());
        // A frame that fails to draw shows nothing new; the next one tries again.
        (void)picture_->draw(static_cast<float>(std::fmod(seconds, 8.0) / 8.0 * 6.283185307179586));
    } else {
        // A frame that fails to draw shows nothing new; the next one tries again.
        (void)platform::gfxAllSucceeded({device_->beginScene(),
            device_->clear(0, nullptr, platform::GFX_CLEAR_TARGET | platform::GFX_CLEAR_ZBUFFER, clearColor_, 1.0f, 0),
            device_->endScene()});
    }
}

void VideoCore::present()
{
    if (!device_)
        return;
    drawFrame();
    const platform::GfxRect whole{0, 0, mode_.width, mode_.height};
    // A lost frame is not an error of its own: the device reports a lost
    // device on the next frame's calls.
    (void)device_->present(&whole);
}

bool VideoCore::captureFrame(ImageBuffer& out, int32_t width, int32_t height)
{
    if (!device_ || width <= 0 || height <= 0)
        return false;
    drawFrame();
    platform::GfxSurface* back = device_->backBuffer();
    if (!back)
        return false;
    const platform::GfxSurfaceDesc desc = back->desc();
    std::unique_ptr<platform::GfxSurface> copy;
    if (desc.format != platform::GFX_FORMAT_X8R8G8B8 && desc.format != platform::GFX_FORMAT_A8R8G8B8)
        return false;
    if (device_->createOffscreenPlainSurface(desc.width, desc.height, desc.format, platform::GFX_POOL_SYSTEMMEM,
                                             &copy) != platform::GFX_OK ||
        device_->getRenderTargetData(back, copy.get()) != platform::GFX_OK)
        return false;
    platform::GfxLockedRect locked;
    if (copy->lockRect(&locked, nullptr, platform::GFX_LOCK_READONLY) != platform::GFX_OK)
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

void VideoCore::presentFrame()
{
    present();
}

void VideoCore::endScene()
{
    traceStandIn("present");
    present();
}

void VideoCore::releaseDevice()
{
    picture_.reset();
    device_.reset();
    system_.reset();
}

} // namespace kv
