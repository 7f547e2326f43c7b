/*
 * Narrows 32-bit indices to 16 bits in two passes, looking at the whole set before the first
 * write.
 */
#include "platform/gfx/GfxIndexPacking.h"

#include "platform/log/LogSink.h"

namespace kv::platform {

bool gfxPackIndices16(const uint32_t* source, int32_t count, uint16_t* destination)
{
    // A count of 0 is accepted even with null pointers.
    if (count < 0 || (count > 0 && (!source || !destination))) {
        return logError("Can't pack %i indices", count);
    }
    for (int32_t i = 0; i < count; ++i) {
        if (source[i] > 0xFFFF) {
            return logError("Index %u at %i does not fit a 16-bit index buffer (limit 65535)", source[i], i);
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        destination[i] = static_cast<uint16_t>(source[i]);
    }
    return true;
}

} // namespace kv::platform
