/*
 * Picks a graphics system by the flag and asks it for a device, handing the system back even when
 * the device could not be made.
 */
#include "BenchDevice.h"

#include "platform/gfx/GfxBackends.h"
#include "platform/gfx/null/NullSystem.h"

namespace kv::bench {

using namespace kv::platform;

BenchDevice openBenchDevice(bool gl)
{
    BenchDevice opened;
    if (gl) {
        opened.system = openHeadlessGfx();
    } else {
        auto null = std::make_unique<NullSystem>();
        // Done before the move below, which leaves `null` empty.
        null->log().setEnabled(false);
        opened.system = std::move(null);
    }
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 640;
    parameters.backBufferHeight = 480;
    if (opened.system && gfxFailed(opened.system->createDevice(0, GFX_DEVICE_HAL, 0, parameters, &opened.device)))
        opened.device.reset();
    return opened;
}

} // namespace kv::bench
