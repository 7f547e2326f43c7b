// A null graphics device for tests that need resources and device state but
// no pixels. Suites that use it link the graphics layer.
#pragma once

#include "platform/gfx/null/NullSystem.h"

#include <gtest/gtest.h>

namespace kv::test {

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
