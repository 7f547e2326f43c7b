/*
 * Judges the arguments of clears, viewports, stretches and readbacks, and answers with a result
 * code without changing any device state. The clear and viewport checks read the bound targets
 * from the state store, while the other two compare surface descriptions. The stretch check also
 * fills in both resolved areas, even when it then fails.
 */
#include "platform/gfx/GfxTargetChecks.h"

namespace kv::platform {

namespace {

bool inside(const GfxRect& rect, const GfxSurfaceDesc& desc)
{
    // Clipping changes any rectangle that sticks out, so equality means it lies inside. The empty
    // test is needed because gfxIntersect answers a zero rectangle for no overlap, which would
    // equal a zero input.
    return !rect.empty() && gfxIntersect(rect, {0, 0, desc.width, desc.height}) == rect;
}

} // namespace

GfxRect gfxViewportRect(const GfxViewport& viewport)
{
    return {viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height};
}

GfxResult gfxCheckClear(const GfxStateStore& state, int32_t count, const GfxRect* rects, uint32_t flags)
{
    const GfxSurface* depth = state.depthStencil();
    const bool wantsDepth = (flags & (GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL)) != 0;
    const bool wantsStencil = (flags & GFX_CLEAR_STENCIL) != 0;
    // wantsDepth also covers stencil, so a missing depth surface is rejected before the last test
    // dereferences it. The mask 7 admits the three clear flags and nothing else.
    if ((count > 0 && !rects) || count < 0 || flags == 0 || (flags & ~7u) != 0 || (wantsDepth && !depth)
        || (wantsStencil && gfxFormatInfo(depth->desc().format).stencilBits == 0)) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

GfxResult gfxCheckViewport(const GfxStateStore& state, const GfxViewport& viewport)
{
    // Without a render target the zero-sized description makes every viewport fail.
    const GfxSurfaceDesc target = state.renderTarget() ? state.renderTarget()->desc() : GfxSurfaceDesc {};
    // The sums are 64-bit so that a huge x plus width cannot wrap past the test. The negated
    // comparisons also reject NaN.
    if (viewport.x < 0 || viewport.y < 0 || viewport.width <= 0 || viewport.height <= 0
        || static_cast<int64_t>(viewport.x) + viewport.width > target.width
        || static_cast<int64_t>(viewport.y) + viewport.height > target.height || !(viewport.minZ >= 0.0f)
        || !(viewport.maxZ <= 1.0f) || viewport.minZ > viewport.maxZ) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

GfxResult gfxCheckStretch(const GfxSurfaceDesc& from, const GfxRect* sourceRect, const GfxSurfaceDesc& to,
    const GfxRect* destinationRect, GfxRect* sourceArea, GfxRect* destinationArea)
{
    *sourceArea = sourceRect ? *sourceRect : GfxRect {0, 0, from.width, from.height};
    *destinationArea = destinationRect ? *destinationRect : GfxRect {0, 0, to.width, to.height};
    const bool sourceOk = from.pool == GFX_POOL_DEFAULT && inside(*sourceArea, from) && !gfxIsDepthFormat(from.format)
        && !gfxIsCompressed(from.format);
    const bool destinationOk = (to.usage & GFX_USAGE_RENDERTARGET) != 0 && to.multiSampleType == GFX_MULTISAMPLE_NONE
        && inside(*destinationArea, to);
    return sourceOk && destinationOk ? GFX_OK : GFX_ERR_INVALID_CALL;
}

GfxResult gfxCheckRenderTargetData(const GfxSurfaceDesc& from, const GfxSurfaceDesc& to)
{
    if ((from.usage & GFX_USAGE_RENDERTARGET) == 0 || from.multiSampleType != GFX_MULTISAMPLE_NONE
        || to.pool != GFX_POOL_SYSTEMMEM || from.width != to.width || from.height != to.height
        || from.format != to.format) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

} // namespace kv::platform
