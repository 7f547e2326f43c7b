// 2D and cube textures of the GL backend: one GL texture object each, with a
// surface per level (and face).
#pragma once

#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/gl/GlSurface.h"

#include <vector>

namespace kv::platform {

// The levels and faces of one image, as surfaces.
class GlTextureLevels {
public:
    // The surfaces keep the raw image pointer, so the image must outlive this object. faces is 1
    // for a 2D texture and 6 for a cube.
    GlTextureLevels(const std::shared_ptr<GfxDeviceLink>& link, GlImage* image, int32_t faces, uint32_t usage,
        GfxPool pool, GfxResourceType type);

    // Null when face or level is out of range. The surface stays owned by this object.
    GlSurface* surface(int32_t face, int32_t level) const;
    GfxResult levelDesc(int32_t level, GfxSurfaceDesc* desc) const;

private:
    // Levels per face, which is also the step from one face to the next in surfaces_.
    int32_t levels_;
    std::vector<std::unique_ptr<GlSurface>> surfaces_; // face-major
};

// Owns the GL image and its surfaces; locking goes through the surface of the level.
class GlTexture final : public GfxTexture {
public:
    GlTexture(std::shared_ptr<GfxDeviceLink> link, std::unique_ptr<GlImage> image, uint32_t usage, GfxPool pool);

    int32_t levelCount() const override { return image_->levels(); }
    GfxFormat format() const override { return image_->format(); }
    uint32_t usage() const override { return usage_; }
    GfxPool pool() const override { return pool_; }
    GfxResult levelDesc(int32_t level, GfxSurfaceDesc* desc) const override { return levels_.levelDesc(level, desc); }
    // The texture keeps ownership, so the pointer must not be used after the texture is gone.
    GfxSurface* surfaceLevel(int32_t level) override { return levels_.surface(0, level); }
    GfxResult lockRect(int32_t level, GfxLockedRect* locked, const GfxRect* rect, uint32_t flags) override;
    GfxResult unlockRect(int32_t level) override;
    const GlImage& image() const { return *image_; }

private:
    std::unique_ptr<GlImage> image_;
    uint32_t usage_;
    GfxPool pool_;
    // Must stay declared after image_: it is built from image_.get(), and members are destroyed in
    // reverse order, so the surfaces go before the image they point to.
    GlTextureLevels levels_;
};

// Works like GlTexture, with six faces that share one image and one level count.
class GlCubeTexture final : public GfxCubeTexture {
public:
    GlCubeTexture(std::shared_ptr<GfxDeviceLink> link, std::unique_ptr<GlImage> image, uint32_t usage, GfxPool pool);

    int32_t levelCount() const override { return image_->levels(); }
    GfxFormat format() const override { return image_->format(); }
    uint32_t usage() const override { return usage_; }
    GfxPool pool() const override { return pool_; }
    // Takes no face, as a level has the same description on each of them.
    GfxResult levelDesc(int32_t level, GfxSurfaceDesc* desc) const override { return levels_.levelDesc(level, desc); }
    // Null for a face or level out of range, which the two lock methods turn into
    // GFX_ERR_INVALID_CALL.
    GfxSurface* cubeMapSurface(GfxCubeFace face, int32_t level) override;
    GfxResult lockRect(GfxCubeFace face, int32_t level, GfxLockedRect* locked, const GfxRect* rect,
        uint32_t flags) override;
    GfxResult unlockRect(GfxCubeFace face, int32_t level) override;
    const GlImage& image() const { return *image_; }

private:
    std::unique_ptr<GlImage> image_;
    uint32_t usage_;
    GfxPool pool_;
    // Bound to the same declaration order after image_ as in GlTexture.
    GlTextureLevels levels_;
};

} // namespace kv::platform
