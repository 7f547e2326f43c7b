/*
 * Backs textures and cube maps with one CPU surface per face and level. A texture lock finds the
 * surface through NullTextureLevels and forwards to it, and the surface's hooks write the log
 * entry and supply the scripted result. Surfaces, textures and cube maps draw their ids from one
 * counter in NullShared, so an id in the log names one object across these types.
 */
#include "platform/gfx/null/NullResources.h"

namespace kv::platform {

// Gives the id as a double, the type log arguments use. Zero stands for a null pointer and -1 for
// a resource that does not derive from NullIdentified, which the cast detects at run time.
double nullIdOf(const GfxResource* resource)
{
    if (!resource) {
        return 0;
    }
    const auto* identified = dynamic_cast<const NullIdentified*>(resource);
    return identified ? identified->nullId() : -1;
}

// The id is read through shared while the bases are initialised, before the member initialiser
// moves the pointer away.
NullSurface::NullSurface(std::shared_ptr<GfxDeviceLink> link, std::shared_ptr<NullShared> shared,
    const GfxSurfaceDesc& desc)
    : GfxMemorySurface(std::move(link), desc), NullIdentified(shared->nextId++), shared_(std::move(shared))
{
}

GfxResult NullSurface::beforeLock(const GfxRect* rect, uint32_t flags)
{
    // A null rectangle means the whole surface, so a 64 by 32 surface logs 0, 0, 64, 32.
    const GfxRect area = rect ? *rect : GfxRect {0, 0, desc().width, desc().height};
    // Logged before the script is consulted, so a lock that is scripted to fail still appears in
    // the log.
    shared_->log.add("lockRect", {static_cast<double>(nullId()), static_cast<double>(area.left),
        static_cast<double>(area.top), static_cast<double>(area.right), static_cast<double>(area.bottom),
        static_cast<double>(flags)});
    return shared_->script.take("lockRect");
}

void NullSurface::beforeUnlock()
{
    shared_->log.add("unlockRect", {static_cast<double>(nullId())});
}

NullTextureLevels::NullTextureLevels(const std::shared_ptr<GfxDeviceLink>& link,
    const std::shared_ptr<NullShared>& shared, int32_t faces, int32_t width, int32_t height, int32_t levels,
    uint32_t usage, GfxFormat format, GfxPool pool, GfxResourceType type)
    : levels_(levels)
{
    // All levels of one face come before the next face; surface() computes its index from this
    // order.
    for (int32_t face = 0; face < faces; ++face) {
        for (int32_t level = 0; level < levels; ++level) {
            surfaces_.push_back(std::make_unique<NullSurface>(link, shared,
                gfxSurfaceDesc(format, type, usage, pool, gfxMipSize(width, level), gfxMipSize(height, level))));
        }
    }
}

NullSurface* NullTextureLevels::surface(int32_t face, int32_t level) const
{
    // The level needs its own check: with three levels, level 3 of face 0 would otherwise land on
    // level 0 of face 1. Too large a face is caught by the size test below.
    if (level < 0 || level >= levels_ || face < 0) {
        return nullptr;
    }
    // Face 2, level 1 of a cube with four levels is index 9.
    const size_t index = static_cast<size_t>(face) * static_cast<size_t>(levels_) + static_cast<size_t>(level);
    return index < surfaces_.size() ? surfaces_[index].get() : nullptr;
}

GfxResult NullTextureLevels::levelDesc(int32_t level, GfxSurfaceDesc* desc) const
{
    // Face 0 can answer for every face, since all are built with the same sizes per level.
    const NullSurface* found = surface(0, level);
    if (!found || !desc) {
        return GFX_ERR_INVALID_CALL;
    }
    *desc = found->desc();
    return GFX_OK;
}

// The link is copied into the base, not moved, because levels_ needs it afterwards. The texture
// takes its id before its surfaces do: with three levels and a counter at 10, it gets 10 and they
// get 11 to 13.
NullTexture::NullTexture(std::shared_ptr<GfxDeviceLink> link, const std::shared_ptr<NullShared>& shared,
    int32_t width, int32_t height, int32_t levels, uint32_t usage, GfxFormat format, GfxPool pool)
    : GfxTexture(link), NullIdentified(shared->nextId++), format_(format), usage_(usage), pool_(pool),
      levels_(link, shared, 1, width, height, levels, usage, format, pool, GFX_RESOURCE_TEXTURE)
{
}

GfxResult NullTexture::lockRect(int32_t level, GfxLockedRect* locked, const GfxRect* rect, uint32_t flags)
{
    NullSurface* surface = levels_.surface(0, level);
    // Render targets are refused before the surface is reached, so such an attempt leaves no
    // lockRect entry and does not touch the script.
    if (!surface || (usage_ & GFX_USAGE_RENDERTARGET) != 0) {
        return GFX_ERR_INVALID_CALL;
    }
    return surface->lockRect(locked, rect, flags);
}

GfxResult NullTexture::unlockRect(int32_t level)
{
    NullSurface* surface = levels_.surface(0, level);
    return surface ? surface->unlockRect() : GFX_ERR_INVALID_CALL;
}

NullCubeTexture::NullCubeTexture(std::shared_ptr<GfxDeviceLink> link, const std::shared_ptr<NullShared>& shared,
    int32_t edge, int32_t levels, uint32_t usage, GfxFormat format, GfxPool pool)
    : GfxCubeTexture(link), NullIdentified(shared->nextId++), format_(format), usage_(usage), pool_(pool),
      levels_(link, shared, 6, edge, edge, levels, usage, format, pool, GFX_RESOURCE_CUBETEXTURE)
{
}

GfxSurface* NullCubeTexture::cubeMapSurface(GfxCubeFace face, int32_t level)
{
    // Faces outside the six yield null, which the lock and unlock methods below turn into an
    // invalid call.
    return face < GFX_CUBE_FACE_POSITIVE_X || face > GFX_CUBE_FACE_NEGATIVE_Z ? nullptr : levels_.surface(face, level);
}

GfxResult NullCubeTexture::lockRect(GfxCubeFace face, int32_t level, GfxLockedRect* locked, const GfxRect* rect,
    uint32_t flags)
{
    GfxSurface* surface = cubeMapSurface(face, level);
    if (!surface || (usage_ & GFX_USAGE_RENDERTARGET) != 0) {
        return GFX_ERR_INVALID_CALL;
    }
    return surface->lockRect(locked, rect, flags);
}

GfxResult NullCubeTexture::unlockRect(GfxCubeFace face, int32_t level)
{
    GfxSurface* surface = cubeMapSurface(face, level);
    return surface ? surface->unlockRect() : GFX_ERR_INVALID_CALL;
}

} // namespace kv::platform
