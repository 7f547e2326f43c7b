/*
 * Takes the processor facts unconditionally, but the desktop mode only when the probe has an
 * adapter, the query for adapter 0 succeeds and both dimensions are positive; otherwise desktop
 * stays empty and the screen size stays 0 x 0.
 */
#include "render/device/VideoHostFacts.h"

#include "platform/gfx/GfxSystem.h"

namespace kv {

VideoHostFacts describeVideoHost(const platform::GfxSystem* probe)
{
    VideoHostFacts facts;
    const platform::ProcessorInfo processors = platform::processorInfo();
    facts.processorArchitecture = processors.architecture;
    facts.processorCount = processors.count;
    platform::GfxDisplayMode desktop;
    if (probe && probe->adapterCount() > 0 && gfxSucceeded(probe->adapterDisplayMode(0, &desktop)) &&
        desktop.width > 0 && desktop.height > 0) {
        facts.desktop = desktop;
        facts.screenWidth = desktop.width;
        facts.screenHeight = desktop.height;
    }
    return facts;
}

} // namespace kv
