/*
 * Corrects a texture request through the caller's pointers before the device sees it. Bad calls
 * are refused before anything is written, so a refused request keeps its values. Otherwise sizes
 * are settled first, then the mip count that depends on them, then the format. The cube variant
 * runs the same path with its edge as both width and height.
 */
#include "render/resource/texture/TextureRequirements.h"

#include <algorithm>

namespace kv {

using namespace platform;

namespace {

constexpr int32_t DEFAULT_SIZE = 256;

GfxFormat usableFormat(GfxFormat format, uint32_t usage)
{
    // Dynamic textures count as targets here, so they lose compressed formats too, while R8G8B8 is
    // refused for render targets only.
    const bool target = (usage & (GFX_USAGE_RENDERTARGET | GFX_USAGE_DYNAMIC)) != 0;
    const bool usable = gfxIsTextureFormat(format) && !(target && gfxIsCompressed(format))
        && !((usage & GFX_USAGE_RENDERTARGET) != 0 && format == GFX_FORMAT_R8G8B8);
    if (format != GFX_FORMAT_UNKNOWN && usable) {
        return format;
    }
    const bool alpha = format == GFX_FORMAT_UNKNOWN || gfxFormatInfo(format).alphaBits > 0;
    return alpha ? GFX_FORMAT_A8R8G8B8 : GFX_FORMAT_X8R8G8B8;
}

int32_t limitSide(int32_t side, int32_t limit)
{
    // The default comes before the cut: a side of 0 with a limit of 128 becomes 256, then 128. A
    // limit of 0 or less cuts nothing.
    side = side > 0 ? side : DEFAULT_SIZE;
    return limit > 0 ? std::min(side, limit) : side;
}

} // namespace

GfxResult TextureRequirements::check(const GfxDevice& device, int32_t* width, int32_t* height, int32_t* mipLevels,
    uint32_t usage, GfxFormat* format, GfxPool pool)
{
    if (width == nullptr || height == nullptr || format == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    if (pool == GFX_POOL_MANAGED && (usage & (GFX_USAGE_RENDERTARGET | GFX_USAGE_DEPTHSTENCIL)) != 0) {
        return GFX_ERR_INVALID_CALL;
    }
    const GfxCaps& caps = device.caps();
    *width = limitSide(*width, caps.maxTextureWidth);
    *height = limitSide(*height, caps.maxTextureHeight);
    if (mipLevels != nullptr) {
        // Counted from the sides as already cut, since a smaller texture has a shorter chain.
        const int32_t chain = gfxFullMipCount(*width, *height);
        *mipLevels = *mipLevels <= 0 || *mipLevels > chain ? chain : *mipLevels;
    }
    *format = usableFormat(*format, usage);
    return GFX_OK;
}

GfxResult TextureRequirements::checkCube(const GfxDevice& device, int32_t* size, int32_t* mipLevels, uint32_t usage,
    GfxFormat* format, GfxPool pool)
{
    if (size == nullptr) {
        return GFX_ERR_INVALID_CALL;
    }
    // The two device limits may differ: an edge of 4096 under limits of 4096 and 2048 comes back
    // as 4096 and 2048, and the smaller keeps the faces square.
    int32_t height = *size;
    const GfxResult result = check(device, size, &height, mipLevels, usage, format, pool);
    *size = std::min(*size, height);
    // The count was made for the uncut pair, so it may be one the smaller square cannot hold.
    if (mipLevels != nullptr) {
        *mipLevels = std::min(*mipLevels, gfxFullMipCount(*size, *size));
    }
    return result;
}

} // namespace kv
