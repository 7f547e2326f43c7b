/*
 * Bundles the video device's handle, vertex processing type and two detail flags for making
 * buffers.
 */
#include "render/mesh/BufferDevice.h"

#include "render/VideoCore.h"
#include "render/VideoDevice.h"

namespace kv {

BufferDevice bufferDeviceOf(VideoDevice& video)
{
    return {video.gfxDevice(), video.vertexProcessingType(), video.isLowDetail(), video.currentSettings().details == 0};
}

} // namespace kv
