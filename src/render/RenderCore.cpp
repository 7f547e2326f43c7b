#include "render/RenderCore.h"

#include "core/debug/StandInTrace.h"
#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "platform/time/Clock.h"
#include "render/DebugScenePicture.h"
#include "render/RenderHost.h"
#include "render/VideoCore.h"

#include <cmath>
#include <string>

namespace kv {

RenderCore::RenderCore(VideoCore& video, RenderHost& host) : video_(video), host_(host) {}

RenderCore::~RenderCore() = default;

bool RenderCore::initialize()
{
    if (!video_.device().initialize())
        return logger().error("Can't initialize video device");
    return true;
}

bool RenderCore::allocate_device()
{
    platform::GfxDevice* device = video_.device().gfxDevice();
    if (!device)
        return false;
    picture_.reset();
    // A game without a shader package has no picture to show.
    const std::string package = host_.renderPaths().get(PATH_SHADER_PACKAGE);
    if (fileExists(package)) {
        auto picture = std::make_unique<DebugScenePicture>();
        if (picture->create(*device, package))
            picture_ = std::move(picture);
        else
            logger().error("No debug scene picture from the shader package [%s]", package.c_str());
    }
    deviceAllocated_ = true;
    return true;
}

void RenderCore::updateResources(const CurrentTime&)
{
    traceStandIn("render resources");
}

bool RenderCore::renderFrame()
{
    traceStandIn("render");
    VideoDevice& device = video_.device();
    if (!device.checkDevice())
        return false;
    // The picture is the only device object; making it cannot fail the frame.
    if (!deviceAllocated_)
        (void)allocate_device();
    if (!device.beginScene())
        return false;
    if (showPicture_ && picture_) {
        // One turn of the cube every eight seconds of real time.
        const platform::Clock& clock = host_.renderClock();
        const double seconds = static_cast<double>(clock.counter()) / static_cast<double>(clock.frequency());
        // A picture that fails to draw leaves the cleared view; the next frame tries again.
        (void)picture_->drawInScene(static_cast<float>(std::fmod(seconds, 8.0) / 8.0 * 6.283185307179586));
    }
    return true;
}

bool RenderCore::captureFrame(ImageBuffer& out, int32_t width, int32_t height)
{
    VideoDevice& device = video_.device();
    return renderFrame() && device.suspendScene() && device.readBackBuffer(out, width, height);
}

bool RenderCore::allocateRenderData(bool)
{
    traceStandIn("render: allocate render data");
    return true;
}

void RenderCore::deallocateRenderData()
{
    picture_.reset();
    deviceAllocated_ = false;
}

void RenderCore::finalizeSceneResources()
{
    traceStandIn("render: finalize scene resources");
}

bool RenderCore::restoreSceneDeviceData()
{
    traceStandIn("render: restore device data");
    return true;
}

void RenderCore::releaseUnreferencedResources()
{
    traceStandIn("render: release unreferenced");
}

void RenderCore::allocateTexturesAndMovies()
{
    traceStandIn("render: allocate textures and movies");
}

void RenderCore::readSettings(IniConfig&)
{
    traceStandIn("settings: render core");
}

void readTextureSettings(IniConfig&)
{
    traceStandIn("settings: textures");
}

} // namespace kv
