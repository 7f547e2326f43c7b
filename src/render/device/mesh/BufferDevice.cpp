/*
 * Copies the video device's current state into a plain struct, which later settings changes do not
 * update.
 */
#include "render/device/mesh/BufferDevice.h"

#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"

namespace kv {

BufferDevice bufferDeviceOf(VideoDevice& video)
{
    return {video.gfxDevice(), video.vertexProcessingType(), video.isLowDetail(), video.currentSettings().details == 0};
}

} // namespace kv
