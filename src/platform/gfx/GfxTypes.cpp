/*
 * Holds the stateless helpers for matrices, rectangles, surface descriptions and gamma ramps, each
 * returning a fresh value.
 */
#include "platform/gfx/GfxTypes.h"

#include "platform/math/MatrixProduct.h"

#include <algorithm>

namespace kv::platform {

GfxMatrix gfxMultiply(const GfxMatrix& a, const GfxMatrix& b)
{
    GfxMatrix result;
    multiplyRowMajor4x4(a.m, b.m, result.m);
    return result;
}

GfxRect gfxIntersect(const GfxRect& a, const GfxRect& b)
{
    GfxRect result {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom)};
    // Disjoint inputs cross over: 0 to 4 against 6 to 9 gives left 6, right 4. Every such case
    // becomes the same zero rectangle, so results compare cleanly with ==.
    if (result.empty()) {
        return {};
    }
    return result;
}

GfxSurfaceDesc gfxSurfaceDesc(GfxFormat format, GfxResourceType type, uint32_t usage, GfxPool pool, int32_t width,
    int32_t height, GfxMultisampleType multiSample, int32_t quality)
{
    GfxSurfaceDesc desc;
    desc.format = format;
    desc.type = type;
    desc.usage = usage;
    desc.pool = pool;
    desc.multiSampleType = multiSample;
    desc.multiSampleQuality = quality;
    desc.width = width;
    desc.height = height;
    return desc;
}

GfxGammaRamp gfxIdentityGammaRamp()
{
    GfxGammaRamp ramp;
    for (size_t i = 0; i < 256; ++i) {
        // 257 is 65535 / 255, so entry 1 is 257 and entry 255 is exactly 65535, still within 16
        // bits.
        const auto value = static_cast<uint16_t>(i * 257);
        ramp.red[i] = value;
        ramp.green[i] = value;
        ramp.blue[i] = value;
    }
    return ramp;
}

} // namespace kv::platform
