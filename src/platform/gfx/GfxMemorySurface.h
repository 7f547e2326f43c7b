// A surface whose pixels live in CPU memory: system-memory and scratch
// surfaces of every backend, and every surface of the null backend.
#pragma once

#include "platform/gfx/GfxSurface.h"
#include "platform/gfx/GfxSurfaceMemory.h"

namespace kv::platform {

class GfxMemorySurface : public GfxSurface {
public:
    GfxMemorySurface(std::shared_ptr<GfxDeviceLink> link, const GfxSurfaceDesc& desc);

    GfxSurfaceDesc desc() const override { return desc_; }
    GfxResult lockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags) override;
    GfxResult unlockRect() override;

    GfxSurfaceMemory& memory() { return memory_; }
    const GfxSurfaceMemory& memory() const { return memory_; }

protected:
    // Lets a backend record or refuse a lock before it happens.
    virtual GfxResult beforeLock(const GfxRect* rect, uint32_t flags);
    virtual void beforeUnlock() {}

private:
    GfxSurfaceDesc desc_;
    GfxSurfaceMemory memory_;
    // The lock held may write: its unlock moves the content stamp.
    bool writeLocked_ = false;
};

} // namespace kv::platform
