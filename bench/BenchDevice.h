// The device the graphics benchmarks draw on: headless GL on Mesa, or the
// null device with its recording off, so only the layer's own cost counts.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxSystem.h"

#include <memory>

namespace kv::bench {

struct BenchDevice {
    std::unique_ptr<platform::GfxSystem> system;
    std::unique_ptr<platform::GfxDevice> device;
};

// A 640 x 480 device; `device` is null when none could be made.
BenchDevice openBenchDevice(bool gl);

} // namespace kv::bench
