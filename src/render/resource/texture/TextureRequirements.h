// Adjusts a texture request to what the device can create, in place, so a
// game's texture loads on a weaker device instead of failing: a size of 0
// becomes 256,
// sizes are cut to the device's limits, a mip count of 0 (or one above the
// whole chain) becomes the whole chain, and a format the device cannot use
// for the request becomes A8R8G8B8 (or X8R8G8B8 for one without alpha).
#pragma once

#include "platform/gfx/GfxDevice.h"

namespace kv {

// The ladder a texture climbs when the device refuses it: at most seven
// attempts, its size halved no further than eight texels a side.
inline constexpr int32_t TEXTURE_CREATE_ATTEMPTS = 7;
inline constexpr int32_t TEXTURE_SMALLEST_REDUCTION = 8;

class TextureRequirements {
public:
    static platform::GfxResult check(const platform::GfxDevice& device, int32_t* width, int32_t* height,
        int32_t* mipLevels, uint32_t usage, platform::GfxFormat* format, platform::GfxPool pool);
    // The same for a cube texture of edge `size`.
    static platform::GfxResult checkCube(const platform::GfxDevice& device, int32_t* size, int32_t* mipLevels,
        uint32_t usage, platform::GfxFormat* format, platform::GfxPool pool);
};

} // namespace kv
