// What buffer creation needs to know of the video device: the device, how
// it processes vertices (which decides the usage and the pool), whether the
// fixed pipeline draws (buffers then take the fallback formats) and whether
// the settings ask for no details (index buffers then go to the managed
// pool).
#pragma once

#include "platform/gfx/GfxDevice.h"

#include <cstdint>

namespace kv {

class VideoDevice;

struct BufferDevice {
    platform::GfxDevice* device = nullptr;
    // A VertexProcessingType.
    int32_t vertexProcessing = 2;
    bool fixedPipeline = false;
    bool noDetails = false;
};

// The video device's current device and settings.
BufferDevice bufferDeviceOf(VideoDevice& video);

} // namespace kv
