#include "render/VideoCore.h"

#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/gl/GlSystem.h"
#include "platform/gfx/gl/SdlDisplays.h"
#include "platform/gfx/gl/SdlGlContext.h"

namespace kv {

VideoCore::VideoCore() = default;

VideoCore::~VideoCore()
{
    releaseDevice();
}

bool VideoCore::attachWindow(platform::Window& window)
{
    releaseDevice();
    std::shared_ptr<platform::SdlGlContext> context = platform::SdlGlContext::createForWindow(window);
    std::unique_ptr<platform::GlSystem> system = context ? platform::GlSystem::create(context, platform::sdlDisplays())
                                                         : nullptr;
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
    context_ = std::move(context);
    system_ = std::move(system);
    device_ = std::move(device);
    return true;
}

void VideoCore::present()
{
    if (!device_)
        return;
    const platform::GfxRect whole{0, 0, mode_.width, mode_.height};
    device_->beginScene();
    device_->clear(0, nullptr, platform::GFX_CLEAR_TARGET | platform::GFX_CLEAR_ZBUFFER, clearColor_, 1.0f, 0);
    device_->endScene();
    device_->present(&whole);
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
    device_.reset();
    system_.reset();
    context_.reset();
}

} // namespace kv
