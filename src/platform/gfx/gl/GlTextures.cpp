/*
 * Builds one surface for each level and face of an image and routes texture calls to them.
 * GlTextureLevels makes all surfaces up front and finds them by face and level; the 2D texture
 * always asks for face 0, the cube texture checks the face first. Locks, uploads and mipmap
 * regeneration then happen in the surface, and a level or face out of range ends as
 * GFX_ERR_INVALID_CALL.
 */
#include "platform/gfx/gl/GlTextures.h"

namespace kv::platform {

namespace {

// A plain function, because the surface's callback is a bare function pointer that can't carry
// state; the image comes in as the argument.
void regenerateMipmaps(const GlImage& image)
{
    image.generateMipmaps();
}

} // namespace

GlTextureLevels::GlTextureLevels(const std::shared_ptr<GfxDeviceLink>& link, GlImage* image, int32_t faces,
    uint32_t usage, GfxPool pool, GfxResourceType type)
    : levels_(image->levels())
{
    // Render targets are read back with getRenderTargetData, never locked.
    const bool lockable = (usage & GFX_USAGE_RENDERTARGET) == 0;
    // Faces outside, levels inside: surface() computes its index from this order.
    for (int32_t face = 0; face < faces; ++face) {
        for (int32_t level = 0; level < levels_; ++level) {
            const GfxSurfaceDesc desc = gfxSurfaceDesc(image->format(), type, usage, pool, image->width(level),
                image->height(level));
            auto surface = std::make_unique<GlSurface>(link, desc, image, face, level, lockable);
            // Each level gets the callback, but GlSurface runs it only after a written level 0.
            if ((usage & GFX_USAGE_AUTOGENMIPMAP) != 0) {
                surface->setOnUnlock(&regenerateMipmaps);
            }
            surfaces_.push_back(std::move(surface));
        }
    }
}

GlSurface* GlTextureLevels::surface(int32_t face, int32_t level) const
{
    if (face < 0 || level < 0 || level >= levels_) {
        return nullptr;
    }
    // With 8 levels, face 2 and level 3 give 2 * 8 + 3 = 19. A level of 8 would land on the next
    // face, so it is refused above; a face too high runs past the end of the list and is caught
    // below.
    const size_t index = static_cast<size_t>(face) * static_cast<size_t>(levels_) + static_cast<size_t>(level);
    return index < surfaces_.size() ? surfaces_[index].get() : nullptr;
}

GfxResult GlTextureLevels::levelDesc(int32_t level, GfxSurfaceDesc* desc) const
{
    // Face 0 answers for all faces, since format and size don't depend on the face.
    const GlSurface* found = surface(0, level);
    if (!found || !desc) {
        return GFX_ERR_INVALID_CALL;
    }
    *desc = found->desc();
    return GFX_OK;
}

GlTexture::GlTexture(std::shared_ptr<GfxDeviceLink> link, std::unique_ptr<GlImage> image, uint32_t usage, GfxPool pool)
    : GfxTexture(link), image_(std::move(image)), usage_(usage), pool_(pool),
      levels_(link, image_.get(), 1, usage, pool, GFX_RESOURCE_TEXTURE)
{
}

GfxResult GlTexture::lockRect(int32_t level, GfxLockedRect* locked, const GfxRect* rect, uint32_t flags)
{
    GlSurface* surface = levels_.surface(0, level);
    return surface ? surface->lockRect(locked, rect, flags) : GFX_ERR_INVALID_CALL;
}

GfxResult GlTexture::unlockRect(int32_t level)
{
    GlSurface* surface = levels_.surface(0, level);
    return surface ? surface->unlockRect() : GFX_ERR_INVALID_CALL;
}

GlCubeTexture::GlCubeTexture(std::shared_ptr<GfxDeviceLink> link, std::unique_ptr<GlImage> image, uint32_t usage,
    GfxPool pool)
    : GfxCubeTexture(link), image_(std::move(image)), usage_(usage), pool_(pool),
      levels_(link, image_.get(), 6, usage, pool, GFX_RESOURCE_CUBETEXTURE)
{
}

GfxSurface* GlCubeTexture::cubeMapSurface(GfxCubeFace face, int32_t level)
{
    // The face is checked here because it arrives as an enum that may hold other values.
    return face < GFX_CUBE_FACE_POSITIVE_X || face > GFX_CUBE_FACE_NEGATIVE_Z ? nullptr : levels_.surface(face, level);
}

GfxResult GlCubeTexture::lockRect(GfxCubeFace face, int32_t level, GfxLockedRect* locked, const GfxRect* rect,
    uint32_t flags)
{
    GfxSurface* surface = cubeMapSurface(face, level);
    return surface ? surface->lockRect(locked, rect, flags) : GFX_ERR_INVALID_CALL;
}

GfxResult GlCubeTexture::unlockRect(GfxCubeFace face, int32_t level)
{
    GfxSurface* surface = cubeMapSurface(face, level);
    return surface ? surface->unlockRect() : GFX_ERR_INVALID_CALL;
}

} // namespace kv::platform
