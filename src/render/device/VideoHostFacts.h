// What the video core is told about the machine when it starts: the
// processors, the desktop's display mode and the primary screen's size. The
// program fills it from the platform; tests fill it from a table.
#pragma once

#include "platform/env/Processors.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <optional>

namespace kv::platform {
class GfxSystem;
}

namespace kv {

struct VideoHostFacts {
    platform::ProcessorArchitecture processorArchitecture = platform::PROCESSOR_ARCHITECTURE_UNKNOWN;
    int32_t processorCount = 1;
    // The current mode of the first display; none when it cannot be had.
    std::optional<platform::GfxDisplayMode> desktop;
    // The primary screen's size: the safe settings' resolution, and the
    // aspect that chooses the default field of view.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
};

// The facts of this machine: the processors from the platform, the desktop's
// mode and the screen of its size from the first adapter of `probe` (the
// graphics layer opened before any window); none of those without one.
VideoHostFacts describeVideoHost(const platform::GfxSystem* probe);

} // namespace kv
