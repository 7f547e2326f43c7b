// 2D and cube textures with their mip levels. Each level (and face) is also a
// surface owned by the texture, for render targets, copies and locking.
#pragma once

#include "platform/gfx/GfxSurface.h"

namespace kv::platform {

class GfxBaseTexture : public GfxResource {
public:
    // A texture made or destroyed moves the content stamp.
    explicit GfxBaseTexture(std::shared_ptr<GfxDeviceLink> link);
    ~GfxBaseTexture() override;
    virtual int32_t levelCount() const = 0;
    virtual GfxFormat format() const = 0;
    virtual uint32_t usage() const = 0;
};

class GfxTexture : public GfxBaseTexture {
public:
    using GfxBaseTexture::GfxBaseTexture;

    GfxResourceType resourceType() const override { return GFX_RESOURCE_TEXTURE; }
    virtual GfxResult levelDesc(int32_t level, GfxSurfaceDesc* desc) const = 0;
    // Null for a level that does not exist.
    virtual GfxSurface* surfaceLevel(int32_t level) = 0;
    virtual GfxResult lockRect(int32_t level, GfxLockedRect* locked, const GfxRect* rect, uint32_t flags) = 0;
    virtual GfxResult unlockRect(int32_t level) = 0;
};

class GfxCubeTexture : public GfxBaseTexture {
public:
    using GfxBaseTexture::GfxBaseTexture;

    GfxResourceType resourceType() const override { return GFX_RESOURCE_CUBETEXTURE; }
    virtual GfxResult levelDesc(int32_t level, GfxSurfaceDesc* desc) const = 0;
    virtual GfxSurface* cubeMapSurface(GfxCubeFace face, int32_t level) = 0;
    virtual GfxResult lockRect(GfxCubeFace face, int32_t level, GfxLockedRect* locked, const GfxRect* rect,
        uint32_t flags) = 0;
    virtual GfxResult unlockRect(GfxCubeFace face, int32_t level) = 0;
};

} // namespace kv::platform
