/*
 * Gives a texture level or a renderbuffer the attach, read-back and lock operations of a surface.
 * A lock fills the CPU copy staging_ from the GL image and hands out memory in it; the matching
 * unlock uploads the locked rows and, for level 0, runs the owner's callback. Whether staging_
 * exists and is locked is the state that pairs the two calls. Deleting, reading and uploading also
 * need link_->owner to be set.
 */
#include "platform/gfx/gl/GlSurface.h"

#include "platform/gfx/GfxContentStamp.h"

#include <algorithm>

namespace kv::platform {

GlSurface::GlSurface(std::shared_ptr<GfxDeviceLink> link, const GfxSurfaceDesc& desc, GlImage* image, int32_t face,
    int32_t level, bool lockable)
    : GfxSurface(link), link_(std::move(link)), desc_(desc), image_(image), face_(face), level_(level),
      lockable_(lockable)
{
}

// ownImage_ is declared before image_, so it is already filled when image_ takes the raw pointer
// from it. Swapping the two members would read ownImage_ before it is constructed.
GlSurface::GlSurface(std::shared_ptr<GfxDeviceLink> link, const GfxSurfaceDesc& desc, std::unique_ptr<GlImage> image,
    bool lockable)
    : GfxSurface(link), link_(std::move(link)), desc_(desc), ownImage_(std::move(image)), image_(ownImage_.get()),
      lockable_(lockable)
{
}

GlSurface::GlSurface(std::shared_ptr<GfxDeviceLink> link, const GfxSurfaceDesc& desc, GLuint renderbuffer)
    : GfxSurface(link), link_(std::move(link)), desc_(desc), renderbuffer_(renderbuffer)
{
}

GlSurface::~GlSurface()
{
    if (link_->owner && renderbuffer_ != 0) {
        glDeleteRenderbuffers(1, &renderbuffer_);
    }
}

void GlSurface::attach(GLuint framebuffer, GLenum attachment) const
{
    if (renderbuffer_ != 0) {
        glNamedFramebufferRenderbuffer(framebuffer, attachment, GL_RENDERBUFFER, renderbuffer_);
    } else if (image_) {
        image_->attach(framebuffer, attachment, face_, level_);
    }
}

bool GlSurface::readInto(GfxSurfaceMemory& memory) const
{
    if (!image_ || !link_->owner) {
        return false;
    }
    // The image holds such blocks only in decoded form, so the copy kept from the last lock is the
    // source.
    if (staging_ && image_->gl().decompressed) {
        std::copy(staging_->data(), staging_->data() + staging_->byteCount(), memory.data());
        return true;
    }
    return image_->download(face_, level_, memory);
}

GfxResult GlSurface::lockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags)
{
    if (!locked) {
        return GFX_ERR_INVALID_CALL;
    }
    *locked = {};
    // Renderbuffers have no image and so can't be locked, and a second lock fails until the first
    // is undone.
    if (!lockable_ || !image_ || !link_->owner || (staging_ && staging_->isLocked())) {
        return GFX_ERR_INVALID_CALL;
    }
    GfxRect area;
    if (!staging_) {
        auto fresh = std::make_unique<GfxSurfaceMemory>(desc_.format, desc_.width, desc_.height);
        // Tested before the copy becomes staging_, so a bad rectangle costs no read-back and
        // leaves the surface as it was.
        if (!fresh->validRect(rect, &area)) {
            return GFX_ERR_INVALID_CALL;
        }
        // A discarded lock promises to overwrite: nothing to read back.
        if ((flags & GFX_LOCK_DISCARD) == 0) {
            // Compressed data the driver keeps decoded cannot be read back as
            // blocks; such a level locks as zeros.
            (void)image_->download(face_, level_, *fresh);
        }
        staging_ = std::move(fresh);
    }
    readOnly_ = (flags & GFX_LOCK_READONLY) != 0;
    return staging_->lockRect(locked, rect);
}

GfxResult GlSurface::unlockRect()
{
    // lockRect makes staging_ only after it has checked image_, so image_ is not null past this
    // point.
    if (!staging_ || !staging_->isLocked()) {
        return GFX_ERR_INVALID_CALL;
    }
    const GfxRect area = staging_->lockedRect();
    // Checked locked above.
    (void)staging_->unlockRect();
    if (link_->owner && !readOnly_) {
        gfxContentWritten();
        // Only the row bounds are passed: a lock of rows 8 to 16 sends those rows, whatever its
        // left and right edges were.
        image_->upload(face_, level_, *staging_, area.top, area.bottom);
        if (onUnlock_ && level_ == 0) {
            onUnlock_(*image_);
        }
    }
    // Blocks the driver decoded cannot be read back, so their copy stays.
    if (!image_->gl().decompressed) {
        staging_.reset();
    }
    return GFX_OK;
}

} // namespace kv::platform
