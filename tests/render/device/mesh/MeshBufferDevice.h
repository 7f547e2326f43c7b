// A null graphics device as the buffers see it: the device, how it
// processes vertices and whether the fixed pipeline draws.
#pragma once

#include "render/device/VideoDevice.h"
#include "render/device/mesh/BufferDevice.h"
#include "support/NullGfxDevice.h"

namespace kv::test {

struct MeshBufferDevice : NullGfxDevice {
    BufferDevice buffers(bool fixedPipeline = false, int32_t vertexProcessing = VERTEX_PROCESSING_HARDWARE)
    {
        return {device, vertexProcessing, fixedPipeline, fixedPipeline};
    }
    platform::GfxCallLog& calls() { return system.log(); }
    platform::NullScript& script() { return device->script(); }
};

} // namespace kv::test
