#include "platform/gfx/GfxMemorySurface.h"

namespace kv::platform {

GfxMemorySurface::GfxMemorySurface(std::shared_ptr<GfxDeviceLink> link, const GfxSurfaceDesc& desc)
    : GfxSurface(std::move(link)), desc_(desc), memory_(desc.format, desc.width, desc.height)
{
}

GfxResult GfxMemorySurface::beforeLock(const GfxRect*, uint32_t)
{
    return GFX_OK;
}

GfxResult GfxMemorySurface::lockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags)
{
    const GfxResult hook = beforeLock(rect, flags);
    if (gfxFailed(hook)) {
        if (locked) {
            *locked = {};
        }
        return hook;
    }
    return memory_.lockRect(locked, rect);
}

GfxResult GfxMemorySurface::unlockRect()
{
    beforeUnlock();
    return memory_.unlockRect();
}

} // namespace kv::platform
