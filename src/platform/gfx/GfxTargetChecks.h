// The checks of clears, viewports, copies and readback that every backend
// makes in the same way before touching a target.
#pragma once

#include "platform/gfx/GfxStateStore.h"

namespace kv::platform {

GfxResult gfxCheckClear(const GfxStateStore& state, int32_t count, const GfxRect* rects, uint32_t flags);
// The viewport must lie inside the render target, with 0 <= minZ <= maxZ <= 1.
GfxResult gfxCheckViewport(const GfxStateStore& state, const GfxViewport& viewport);
// Resolves null rectangles to whole surfaces and checks both lie inside;
// the source is a default-pool colour surface, the destination a
// single-sampled render target.
GfxResult gfxCheckStretch(const GfxSurfaceDesc& from, const GfxRect* sourceRect, const GfxSurfaceDesc& to,
    const GfxRect* destinationRect, GfxRect* sourceArea, GfxRect* destinationArea);
// A single-sampled render target into system memory of its size and format.
GfxResult gfxCheckRenderTargetData(const GfxSurfaceDesc& from, const GfxSurfaceDesc& to);
// The viewport as a rectangle.
GfxRect gfxViewportRect(const GfxViewport& viewport);

} // namespace kv::platform
