// A null graphics device for tests that need resources and device state but
// no pixels. Suites that use it link the graphics layer.
#pragma once

#include "platform/gfx/null/NullSystem.h"

#include <gtest/gtest.h>

namespace kv::test {

// A window's present parameters: its back buffer of that size with a depth
// and stencil buffer.
inline platform::GfxPresentParameters windowedPresent(int32_t width, int32_t height)
{
    platform::GfxPresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.backBufferFormat = platform::GFX_FORMAT_X8R8G8B8;
    parameters.autoDepthStencilFormat = platform::GFX_FORMAT_D24S8;
    return parameters;
}

struct NullGfxDevice {
    explicit NullGfxDevice(int32_t width = 64, int32_t height = 64)
    {
        platform::GfxPresentParameters parameters;
        parameters.backBufferWidth = width;
        parameters.backBufferHeight = height;
        EXPECT_EQ(system.createDevice(0, platform::GFX_DEVICE_HAL, 0, parameters, &owned), platform::GFX_OK);
        device = static_cast<platform::NullDevice*>(owned.get());
        system.log().clear();
    }

    platform::NullSystem system;
    std::unique_ptr<platform::GfxDevice> owned;
    platform::NullDevice* device = nullptr;
};

} // namespace kv::test
