// The pixel tests' shared start: a render core connected to its video core
// over the headless GL device (Mesa's software rasterizer) in a window of
// the given size, on a 1920 x 1080 desktop.
#pragma once

#include "platform/gfx/GfxBackends.h"
#include "render/device/DeviceFixture.h"
#include "ui/StillFrameCore.h"

#include <memory>

namespace kv::test {

// `edit` changes the video settings before the device opens. True when the
// video core, the render core and its device data are up.
template <class EditSettings>
bool startHeadlessRender(VideoCore& video, FakeRenderHost& host, std::unique_ptr<RenderCore>& render, int32_t width,
    int32_t height, EditSettings&& edit)
{
    render = std::make_unique<RenderCore>(video, host, host.resources, std::make_unique<StillFrameCore>());
    video.connect(host, *render);
    const VideoHostFacts facts{platform::PROCESSOR_ARCHITECTURE_AMD64, 1, platform::GfxDisplayMode{1920, 1080, 60,
                                   platform::GFX_FORMAT_X8R8G8B8}, 1920, 1080};
    video.start(facts, [] { return platform::openHeadlessGfx(); });
    video.currentSettings() = DeviceFixture::windowed(width, height);
    edit(video.currentSettings());
    return video.initialize() && render->initialize() && render->allocate_device();
}

} // namespace kv::test
