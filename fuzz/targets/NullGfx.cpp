/*
 * Creates one 64 x 64 device at construction, which callers borrow through device().
 */
#include "NullGfx.h"

namespace kv::fuzz {

NullGfx::NullGfx()
{
    platform::GfxPresentParameters parameters;
    parameters.backBufferWidth = 64;
    parameters.backBufferHeight = 64;
    // Resetting on failure makes device() null whatever the call left in device_.
    if (platform::gfxFailed(system_.createDevice(0, platform::GFX_DEVICE_HAL, 0, parameters, &device_)))
        device_.reset();
}

} // namespace kv::fuzz
