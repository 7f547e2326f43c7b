/*
 * Passes locks to the CPU memory behind the surface and reports possible writes to the content
 * stamp. A lock runs the backend's hook first, then the memory; the unlock moves the stamp only
 * when the lock was not read-only.
 */
#include "platform/gfx/GfxMemorySurface.h"

#include "platform/gfx/GfxContentStamp.h"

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
    const GfxResult result = memory_.lockRect(locked, rect);
    // A failed lock leaves the flag alone, so it still describes a lock already held.
    if (gfxSucceeded(result))
        writeLocked_ = (flags & GFX_LOCK_READONLY) == 0;
    return result;
}

GfxResult GfxMemorySurface::unlockRect()
{
    beforeUnlock();
    const GfxResult result = memory_.unlockRect();
    if (gfxSucceeded(result) && writeLocked_)
        gfxContentWritten();
    writeLocked_ = false;
    return result;
}

} // namespace kv::platform
