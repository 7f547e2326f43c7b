// A 2D image: a texture level or cube face, the back buffer, a render target,
// a depth-stencil buffer or an off-screen plain surface. Surfaces that belong
// to a texture or to the device are owned by them; callers get plain pointers.
#pragma once

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxResult.h"

namespace kv::platform {

class GfxSurface : public GfxResource {
public:
    // A surface made or destroyed moves the content stamp: a new one may
    // take the place of one a picture sampled.
    explicit GfxSurface(std::shared_ptr<GfxDeviceLink> link);
    ~GfxSurface() override;

    virtual GfxSurfaceDesc desc() const = 0;
    // rect null locks the whole surface; compressed rects must be 4-aligned.
    virtual GfxResult lockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags) = 0;
    virtual GfxResult unlockRect() = 0;

    GfxResourceType resourceType() const override { return GFX_RESOURCE_SURFACE; }
    GfxPool pool() const override { return desc().pool; }
};

} // namespace kv::platform
