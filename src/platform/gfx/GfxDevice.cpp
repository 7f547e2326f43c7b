/*
 * Moves the content stamp for writes to targets other than the back buffer, and works out how many
 * vertices a draw reads.
 */
#include "platform/gfx/GfxDevice.h"

#include "platform/gfx/GfxContentStamp.h"

namespace kv::platform {

void GfxDevice::noteTargetWrite()
{
    if (renderTarget(0) != backBuffer())
        gfxContentWritten();
}

int64_t gfxVertexCount(GfxPrimitiveType type, int32_t primitiveCount)
{
    if (primitiveCount < 0) {
        return -1;
    }
    const int64_t count = primitiveCount;
    switch (type) {
    case GFX_PRIMITIVE_POINTLIST: return count;
    case GFX_PRIMITIVE_LINELIST: return count * 2;
    // Joined lines share their ends: 5 lines read 6 vertices, but 0 lines read none.
    case GFX_PRIMITIVE_LINESTRIP: return count == 0 ? 0 : count + 1;
    case GFX_PRIMITIVE_TRIANGLELIST: return count * 3;
    case GFX_PRIMITIVE_TRIANGLESTRIP: return count == 0 ? 0 : count + 2;
    }
    return -1;
}

} // namespace kv::platform
